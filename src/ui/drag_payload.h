#pragma once

// What a drag between the explorer panes carries besides the clipboard state it filled: where
// it started, under a MIME type of its own.
#include "ui/drop_rules.h"

#include <optional>

class QMimeData;

namespace pontix::ui {

inline constexpr const char* kDragMimeType = "application/x-pontix-explorer-drag";

QMimeData* MakeDragPayload(const DragOrigin& origin);
std::optional<DragOrigin> ReadDragPayload(const QMimeData* data);

} // namespace pontix::ui
