#pragma once

namespace pontix::platform {

// Hands the heap's free pages back to the system, so that memory a large job used shows up
// as free again once the job is over.
void ReturnFreeMemory();

} // namespace pontix::platform
