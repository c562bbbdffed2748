#include "ui/drag_payload.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>

namespace pontix::ui {

QMimeData* MakeDragPayload(const DragOrigin& origin) {
    auto* data = new QMimeData;
    const QByteArray text = QByteArray::number(origin.m_remote ? 1 : 0) + ' ' +
                            QByteArray::number(origin.m_pane == PaneKind::List ? 1 : 0) + ' ' +
                            QByteArray::number(reinterpret_cast<quintptr>(origin.m_paneId));
    data->setData(QString::fromLatin1(kDragMimeType), text);
    return data;
}

std::optional<DragOrigin> ReadDragPayload(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(QString::fromLatin1(kDragMimeType)))
        return std::nullopt;
    const QList<QByteArray> parts = data->data(QString::fromLatin1(kDragMimeType)).split(' ');
    if (parts.size() != 3)
        return std::nullopt;
    bool ok = true;
    DragOrigin origin;
    origin.m_remote = parts[0] == "1";
    origin.m_pane = parts[1] == "1" ? PaneKind::List : PaneKind::Tree;
    origin.m_paneId = reinterpret_cast<const void*>(parts[2].toULongLong(&ok));
    if (!ok)
        return std::nullopt;
    return origin;
}

} // namespace pontix::ui
