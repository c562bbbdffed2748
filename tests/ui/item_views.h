#pragma once

// Finding and clicking the rows of the explorer's item views in widget tests.
#include "support/item_model_search.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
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
