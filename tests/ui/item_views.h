#pragma once

// Finding and clicking the rows of the explorer's item views in widget tests.
#include "support/item_model_search.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <string>

namespace pontix::test {

// A click on the row as a person makes it, through the view's viewport.
inline void Click(QAbstractItemView* view, const QModelIndex& index,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualRect(index).center());
}

// Delivers a drag with `data` to `viewport` at `pos`: enter, move and drop. True when the
// target accepted the drop.
inline bool DeliverDrop(QMimeData* data, QWidget* viewport, QPoint pos) {
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

// Expands `tree` from its first top node down through the children named `names`, waiting
// up to `waitMs` for each listing. The node reached; invalid (and a test failure naming the
// children there) when a name does not come.
inline QModelIndex ExpandPath(QTreeView* tree, const QStringList& names, int waitMs) {
    const QAbstractItemModel* model = tree->model();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount() > 0; }, waitMs));
    QModelIndex at = model->index(0, 0);
    for (const QString& name : names) {
        tree->expand(at);
        QModelIndex child;
        if (!QTest::qWaitFor(
                [&] {
                    child = ChildNamed(model, at, name);
                    return child.isValid();
                },
                waitMs)) {
            std::string children;
            for (int row = 0; row < model->rowCount(at); ++row)
                children += model->index(row, 0, at).data().toString().toStdString() + "|";
            ADD_FAILURE() << name.toStdString() << " among " << children;
            return {};
        }
        at = child;
    }
    return at;
}

} // namespace pontix::test
