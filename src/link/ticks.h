#pragma once

#include "platform/tick_count.h"

// The tick count lives in the platform; this name stays only for the code that still
// includes the link's header for it.
namespace pontix {

using platform::TickCount;

} // namespace pontix
