// What the print and chart buttons open, on a copy of the delivered files.
#include "common/Prompts.h"
#include "support/TestSupport.h"
#include "costing/CostComputation.h"
#include "costing/ImpressionResultats.h"
#include "reference/ImpressionEtapes.h"
#include "register/ImpressionNc.h"
#include "register/Registre.h"
#include "report/ReportRender.h"
#include "report/ReportSettings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace olmu;

namespace {

// Closes the next modal window that opens and gives its title.
QString titleOfNextModal(const std::function<void()> &open)
{
    // Stays "(rien)" when open() returns without a modal window, so a test can also assert that
    // nothing opened.
    QString title = QStringLiteral("(rien)");
    // Queued before open(), because a modal window holds that call until it closes. The timer then
    // fires inside the window's own event loop, reads the title and closes it, which lets open()
    // return.
    QTimer::singleShot(300, [&title] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            w->close();
        }
    });
    open();
    return title;
}

} // namespace

class TstReportWiring : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first: the data module goes before the folder that
    // holds its files.
    std::unique_ptr<TdmdDatas> m_dm;

private slots:
    void initTestCase()
    {
        report::ensureReportFonts();
        report::installSettingsStore(std::make_unique<report::MemorySettingsStore>());
        m_dm = test::openDeliveredCopy(m_dir.path());
        QVERIFY(m_dm);
    }

    void resultsAndCharts()
    {
        QVERIFY(m_dm->tblCalcul->locateKey(2));
        const auto r = CalculeResultats(m_dm.get());
        QVERIFY(r);
        QCOMPARE(titleOfNextModal([&] { imprimeResultats(nullptr, m_dm.get(), *r); }),
                 QStringLiteral("Aperçu - Coût de revient d'une préparation injectable"));
        QCOMPARE(titleOfNextModal([&] { afficheGraphiques(nullptr, *r); }),
                 QStringLiteral("Graphiques"));
    }

    void sheetOfTheCurrentNonConformity()
    {
        // The print call below gets no key, only the data module, so it depends on the row that
        // this insertion leaves current.
        QVERIFY(AjouteNonConformite(m_dm->tblNonConformite, QDate(2026, 5, 4)));
        QCOMPARE(titleOfNextModal([&] { imprimeFicheNc(nullptr, m_dm.get()); }),
                 QStringLiteral("Aperçu - Fiche de non conformité"));
    }

    void periodListNeedsBothDates()
    {
        // Records the messages in place of a user answering them. The whole list is compared
        // below, so a second message would fail the test too.
        ScriptedPromptsGuard prompts;
        DataTable *periodes = m_dm->tblPeriodeQualite;
        QVERIFY(AjoutePeriode(periodes, QDate(2026, 1, 1)));
        // an open period has no end date yet: nothing is printed, a message says why
        QCOMPARE(titleOfNextModal([&] { imprimeListePeriode(nullptr, m_dm.get()); }),
                 QStringLiteral("(rien)"));
        QCOMPARE(prompts->messages(),
                 QStringList {QStringLiteral("La liste des non-conformités ne peut être imprimée : "
                                             "la période n'a pas de date de fin.")});
        // Only the field is set here, nothing is posted. The print call has to store the edit
        // itself, which the isEditing() check confirms.
        periodes->setValue(QStringLiteral("PE_FIN"), QDate(2026, 12, 31));
        // the pending edit is stored before printing
        QCOMPARE(titleOfNextModal([&] { imprimeListePeriode(nullptr, m_dm.get()); }),
                 QStringLiteral("Aperçu - Liste des non-conformités"));
        QVERIFY(!periodes->isEditing());
    }

    void stageList()
    {
        QCOMPARE(titleOfNextModal([&] { imprimeListeEtapes(nullptr, m_dm.get()); }),
                 QStringLiteral("Aperçu - Liste des étapes"));
    }
};

// The class is declared in a .cpp file, so its moc output must be included after it.
QTEST_MAIN(TstReportWiring)
#include "tst_report_wiring.moc"
