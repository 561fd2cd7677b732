// Picks an item of a coded drop-down as the user does: the list opened, the
// item made current, Return pressed.
#pragma once

#include "common/CodedComboBox.h"

#include <QAbstractItemView>
#include <QTest>

namespace olmu::test {

inline void choose(CodedComboBox *box, const QString &name)
{
    box->showPopup();
    QAbstractItemView *view = box->view();
    const int row = box->findText(name);
    QVERIFY2(row >= 0, qPrintable(name));
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
}

} // namespace olmu::test
