#pragma once

// Finding and clicking the rows of the explorer's item views in widget tests.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QTest>

namespace pontix::test {

// The child of `parent` whose first column reads `name` (invalid when there is none).
inline QModelIndex ChildNamed(const QAbstractItemModel* model, const QModelIndex& parent,
                              const QString& name) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

// A click on the row as a person makes it, through the view's viewport.
inline void Click(QAbstractItemView* view, const QModelIndex& index,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualRect(index).center());
}

} // namespace pontix::test
