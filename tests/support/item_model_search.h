#pragma once

// Finding an item of a Qt item model by the text it shows.

#include <QAbstractItemModel>
#include <QString>

namespace pontix::test {

// The child of `parent` in column 0 that shows `name`; invalid when there is none.
inline QModelIndex ChildNamed(const QAbstractItemModel* model, const QModelIndex& parent,
                              const QString& name) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

} // namespace pontix::test
