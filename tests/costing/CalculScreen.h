// The "Production / Qualité" tab on copies of the delivered files, shown in
// an active window of the size of the main window's client area.
#pragma once

#include "common/DataWidgets.h"
#include "common/Prompts.h"
#include "costing/BandeOnglets.h"
#include "costing/CalculPage.h"
#include "costing/CalculSimul_frm.h"
#include "costing/ListeTypesModel.h"
#include "support/FindChild.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace olmu::test {

struct CalculScreen
{
    // Every message box and question of the tab is answered here.
    ScriptedPromptsGuard prompts;
    QTemporaryDir dir;
    std::unique_ptr<TdmdDatas> dm;
    std::unique_ptr<QWidget> window;
    CalculPage *page = nullptr;
    TfrmCalculSimul *editor = nullptr;

    bool open()
    {
        dm = openDeliveredCopy(dir.path());
        if (!dm)
            return false;
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new CalculPage(dm.get(), window.get());
        layout->addWidget(page);
        editor = page->frmCalculSimul;
        window->resize(1100, 650);
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    ~CalculScreen()
    {
        window.reset();
        dm.reset();
    }

    // Value stored in the main file (not the pending buffer).
    QVariant stored(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(dm->dbMain());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }

    // Clicks the row of a calculation in the list, as the user does.
    void clickCalcul(qint64 key)
    {
        DataTable *t = dm->tblCalcul;
        const int row = t->rowOfKey(key);
        const int col = t->columnOfField(QStringLiteral("CA_TITRE"));
        const QRect r = page->dbgCalcul->visualRect(t->index(row, col));
        QTest::mouseClick(page->dbgCalcul->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Gives the keyboard focus to a widget, as a click or Tab would.
    static void focus(QWidget *w)
    {
        w->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }

    // Replaces the text of a line edit by typing.
    static void type(QWidget *w, const QString &text)
    {
        focus(w);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(w, text);
    }
};

} // namespace olmu::test
