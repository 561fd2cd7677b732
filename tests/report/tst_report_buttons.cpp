// The print and chart buttons of the windows, clicked.
#include "costing/CalculScreen.h"
#include "reference/ParametreNc_frm.h"
#include "register/NonConformitePage.h"
#include "register/Registre.h"
#include "register/SaisieNc_frm.h"
#include "report/ReportRender.h"
#include "report/ReportSettings.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace olmu;
using namespace olmu::test;

namespace {

// Clicks a button and gives the title of the modal window it opened (then closed).
QString titleOfModalAfterClick(QPushButton *button)
{
    // Remains the answer when the click opens no modal window, as for a print refused with a
    // message.
    QString title = QStringLiteral("(rien)");
    // Armed before the click, because a modal window runs its own event loop and the click returns
    // only once it is closed. The timer fires inside that loop, reads the title and closes the
    // window.
    QTimer::singleShot(300, [&title] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            w->close();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return title;
}

} // namespace

// Each test opens a window on its own data, brings it to a state where a button applies, clicks it
// and recognises what opened by its title. The slots share only what initTestCase() installs.
class TstReportButtons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        report::ensureReportFonts();
        // Installed before any window exists, so report settings used during the run go to this
        // new store.
        report::installSettingsStore(std::make_unique<report::MemorySettingsStore>());
    }

    void resultsPageButtonsFollowTheConsistency()
    {
        CalculScreen s;
        QVERIFY(s.open());
        s.clickCalcul(2);
        child<QTabWidget>(s.editor, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PageResultats);
        auto *imprimer = child<QPushButton>(s.editor, "btnImprimer");
        auto *graphiques = child<QPushButton>(s.editor, "btnGraphiques");
        QCOMPARE(imprimer->text(), QStringLiteral("Imprimer les résultats"));
        QCOMPARE(imprimer->toolTip(), QStringLiteral("Imprime les résultats"));
        QCOMPARE(graphiques->toolTip(), QStringLiteral("Affiche les graphiques"));
        QVERIFY(imprimer->isEnabled());
        QCOMPARE(titleOfModalAfterClick(imprimer),
                 QStringLiteral("Aperçu - Coût de revient d'une préparation injectable"));
        QCOMPARE(titleOfModalAfterClick(graphiques), QStringLiteral("Graphiques"));

        // Counts that disagree: no printing, the charts stay available.
        DataTable *calcul = s.dm->tblCalcul;
        calcul->setValue(QStringLiteral("CA_PREP_ETA"), 5000);
        QVERIFY(calcul->post());
        // The buttons take their state from the results page, which has to be worked out again
        // after the count is stored.
        s.editor->Resultats();
        QVERIFY(!imprimer->isEnabled());
        QVERIFY(graphiques->isEnabled());
    }

    void registerPrintsTheSheetAndThePeriodList()
    {
        // Records the messages shown by the page. The refused print below is recognised by its
        // single message.
        ScriptedPromptsGuard prompts;
        QTemporaryDir dir;
        auto dm = openDeliveredCopy(dir.path());
        QVERIFY(dm);
        NonConformitePage page(dm.get());
        page.resize(1000, 700);
        page.show();
        QVERIFY(AjouteNonConformite(dm->tblNonConformite, QDate(2026, 5, 4)));
        // The row was added from outside the page, so the buttons are brought up to date by hand.
        page.ActiveBoutons();
        auto *imprimerNc = child<QPushButton>(&page, "btnImprimerNc");
        QCOMPARE(imprimerNc->statusTip(), QStringLiteral("Imprime la fiche sélectionnée"));
        QVERIFY(imprimerNc->isEnabled());
        QCOMPARE(titleOfModalAfterClick(imprimerNc), QStringLiteral("Aperçu - Fiche de non conformité"));

        auto *imprimerListe = child<QPushButton>(&page, "btnImprimerEtapesNc");
        // Only a start date is given. The list needs both bounds, so the first click gives a
        // message and no preview, and the second works once PE_FIN is set.
        QVERIFY(AjoutePeriode(dm->tblPeriodeQualite, QDate(2026, 5, 1)));
        QCOMPARE(titleOfModalAfterClick(imprimerListe), QStringLiteral("(rien)"));
        QCOMPARE(prompts->messages().size(), 1);
        dm->tblPeriodeQualite->setValue(QStringLiteral("PE_FIN"), QDate(2026, 5, 31));
        QCOMPARE(titleOfModalAfterClick(imprimerListe),
                 QStringLiteral("Aperçu - Liste des non-conformités"));
    }

    void entryWindowPrintsItsSheet()
    {
        QTemporaryDir dir;
        auto dm = openDeliveredCopy(dir.path());
        QVERIFY(dm);
        // Added before the window is built, so that there is a current sheet to show and print.
        QVERIFY(AjouteNonConformite(dm->tblNonConformite, QDate(2026, 5, 4)));
        TfrmSaisieNc frm(dm.get());
        frm.show();
        auto *imprimer = child<QPushButton>(&frm, "btnImprimer");
        QCOMPARE(imprimer->text(), QStringLiteral("Imprimer fiche"));
        QCOMPARE(titleOfModalAfterClick(imprimer), QStringLiteral("Aperçu - Fiche de non conformité"));
    }

    void stageListIsPrintedFromItsTab()
    {
        QTemporaryDir dir;
        auto dm = openDeliveredCopy(dir.path());
        QVERIFY(dm);
        QWidget host;
        // Declared after its parent so that it is destroyed first and leaves the parent's
        // children. In the other order the host would delete an object living on the stack.
        TfrmParametreNc frm(dm.get(), &host);
        host.resize(1000, 700);
        host.show();
        auto *imprimer = child<QPushButton>(&frm, "btnImprimerEtapes");
        // Accepts the hint in either place: the tooltip if there is one, otherwise the status tip.
        QCOMPARE(imprimer->toolTip().isEmpty() ? imprimer->statusTip() : imprimer->toolTip(),
                 QStringLiteral("Imprime la liste des étapes"));
        QCOMPARE(titleOfModalAfterClick(imprimer), QStringLiteral("Aperçu - Liste des étapes"));
    }
};

QTEST_MAIN(TstReportButtons)
#include "tst_report_buttons.moc"
