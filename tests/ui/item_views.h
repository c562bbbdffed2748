#pragma once

// Finding and clicking the rows of the explorer's item views in widget tests.
#include "support/item_model_search.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QTest>

namespace pontix::test {

// A click on the row as a person makes it, through the view's viewport.
inline void Click(QAbstractItemView* view, const QModelIndex& index,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualRect(index).center());
}

} // namespace pontix::test
