// The window "Importer un registre", driven as a user would: the file
// chosen, its columns mapped, "Vérifier", "Importer", "Annuler", the refused
// rows saved.
#include "common/Prompts.h"
#include "register/ImportNcWindow.h"
#include "register/NonConformitePage.h"
#include "support/FindChild.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace olmu;
using namespace olmu::test;

// Each test starts from its own folder and database copy, finds widgets by object name with
// child(), and queues the answers to file and question prompts before the click that needs them.
// What the window reports is then checked against the rows counted in the database.
class TestImportUi : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void verifierPuisImporter();
    void colonneAssocieeALaMain();
    void annuler();
    void ouverteDepuisLeRegistre();

private:
    // Declared before m_dm, so destroyed after it: the database is released before the folder
    // holding it is deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TdmdDatas> m_dm;
    // Ends the whole run with qFatal on failure, because QVERIFY cannot be used in a function that
    // returns a value. The file is closed on return, so the window reads complete content.
    QString ecrit(const QString &nom, const QByteArray &contenu)
    {
        const QString f = m_dir->filePath(nom);
        QFile out(f);
        if (!out.open(QIODevice::WriteOnly) || out.write(contenu) != contenu.size())
            qFatal("cannot write %s", qPrintable(f));
        return f;
    }
    // Counts with SQL on the database itself, so a row held only by the window or a table object
    // would not pass for a stored one.
    int nombreNc() const
    {
        return storedValue(m_dm->dbQualite(), QStringLiteral("select count(*) from NonConformite")).toInt();
    }
};

void TestImportUi::init()
{
    // Order matters from the second test on: assigning m_dir deletes the previous folder, so the
    // database copy in it has to be let go first.
    m_dm.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_dm = openDeliveredCopy(m_dir->path());
    QVERIFY(m_dm);
}

void TestImportUi::verifierPuisImporter()
{
    // Three data rows: the second has 31 February and is refused, the third has no service and is
    // still accepted. That gives 3 read and 2 to import.
    const QString f = ecrit(QStringLiteral("registre.csv"),
                            "NUMERO;DATE;SERVICE;Commentaires;Colonne libre\n"
                            "1;03/02/2025;Service des essais;Premier;x\n"
                            "2;31/02/2025;;Date fausse;y\n"
                            "3;04/02/2025;;Troisième;z\n");
    ScriptedPromptsGuard p;
    FenetreImportNc w(m_dm.get());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *importer = child<QPushButton>(&w, "btnImporter");
    QVERIFY(!importer->isEnabled());
    // The click below opens the file prompt and takes this answer before it returns, so it has to
    // be queued first.
    p->fileAnswers << f;
    QTest::mouseClick(child<QPushButton>(&w, "btnParcourir"), Qt::LeftButton);
    auto *colonnes = child<QTableWidget>(&w, "tblColonnes");
    QCOMPARE(colonnes->rowCount(), 5);
    // The combo boxes are numbered from 0 in file column order. "Commentaires" finds
    // NC_COMMENTAIRE although the title is not spelled like the field, while "Colonne libre"
    // matches nothing and stays ignored.
    QCOMPARE(child<QComboBox>(&w, "cbbChamp1")->currentData().toString(), QStringLiteral("NC_DATE"));
    QCOMPARE(child<QComboBox>(&w, "cbbChamp3")->currentData().toString(), QStringLiteral("NC_COMMENTAIRE"));
    QCOMPARE(child<QComboBox>(&w, "cbbChamp4")->currentText(), QStringLiteral("(ignorée)"));
    QVERIFY(importer->isEnabled());

    QTest::mouseClick(child<QPushButton>(&w, "btnVerifier"), Qt::LeftButton);
    auto *rapport = child<QPlainTextEdit>(&w, "edtRapport");
    QVERIFY2(rapport->toPlainText().startsWith(QStringLiteral("Vérification : 3 ligne(s) lue(s), 2 à importer")),
             qPrintable(rapport->toPlainText()));
    QVERIFY(rapport->toPlainText().contains(QStringLiteral("Services à créer : Service des essais")));
    QVERIFY(rapport->toPlainText().contains(QStringLiteral("Ligne 3, colonne « DATE »")));
    auto *apercu = child<QTableWidget>(&w, "tblApercu");
    QCOMPARE(apercu->rowCount(), 3);
    QCOMPARE(apercu->item(0, 1)->text(), QStringLiteral("À importer"));
    QCOMPARE(apercu->item(1, 1)->text(), QStringLiteral("Refusée"));
    QCOMPARE(apercu->item(0, 4)->text(), QStringLiteral("Service des essais (nouveau)"));
    // Checking writes nothing, even though two rows were found good.
    QCOMPARE(nombreNc(), 0);
    QCOMPARE(child<QProgressBar>(&w, "barProgression")->value(), 100);
    saveScreenshot(&w, qEnvironmentVariable("OLMU_SCREENSHOT_DIR"), QStringLiteral("import-verification"));

    p->questionAnswers << true;
    QTest::mouseClick(importer, Qt::LeftButton);
    QCOMPARE(p->asked.last().kind, QStringLiteral("question"));
    QCOMPARE(nombreNc(), 2);
    // The table object that m_dm keeps open must show the new rows too, not only the database.
    QCOMPARE(m_dm->tblNonConformite->recordCount(), 2);
    QVERIFY(rapport->toPlainText().contains(QStringLiteral("Copie de sauvegarde prise avant l'importation")));

    auto *rejets = child<QPushButton>(&w, "btnLignesRejetees");
    QVERIFY(rejets->isEnabled());
    const QString sortie = m_dir->filePath(QStringLiteral("refusees.xlsx"));
    p->fileAnswers << sortie;
    QTest::mouseClick(rejets, Qt::LeftButton);
    QVERIFY(QFileInfo::exists(sortie));
    QVERIFY(p->messages().last().contains(QStringLiteral("Corrigez-les")));
}

// A title that means nothing to the register is mapped by hand.
void TestImportUi::colonneAssocieeALaMain()
{
    const QString f = ecrit(QStringLiteral("libre.csv"), "Quand;Qui\n05/05/2025;Mme Y\n");
    ScriptedPromptsGuard p;
    FenetreImportNc w(m_dm.get());
    w.show();
    p->fileAnswers << f;
    QTest::mouseClick(child<QPushButton>(&w, "btnParcourir"), Qt::LeftButton);
    auto *quand = child<QComboBox>(&w, "cbbChamp0");
    QCOMPARE(quand->currentText(), QStringLiteral("(ignorée)"));
    QTest::mouseClick(child<QPushButton>(&w, "btnVerifier"), Qt::LeftButton);
    QVERIFY(child<QPlainTextEdit>(&w, "edtRapport")->toPlainText().contains(QStringLiteral("aucun titre de colonne reconnu")));
    // The label is typed as a user would. currentData() then proves that a list entry was really
    // selected, since it carries the field name and not the label.
    quand->setFocus();
    QTest::keyClicks(quand, QStringLiteral("Date (NC_DATE)"));
    QCOMPARE(quand->currentData().toString(), QStringLiteral("NC_DATE"));
    QTest::mouseClick(child<QPushButton>(&w, "btnVerifier"), Qt::LeftButton);
    // Only "Vérifier" was clicked, so importees also counts the rows that a check finds ready to
    // import.
    QCOMPARE(w.resultat().importees, 1);
}

// "Annuler" during a long import: nothing is written.
void TestImportUi::annuler()
{
    QByteArray t = "DATE;SERVICE\n";
    // Every row names a different service, which gives the import enough work to be interrupted.
    for (int i = 0; i < 3000; ++i)
        t += "01/01/2025;Service " + QByteArray::number(i) + "\n";
    const QString f = ecrit(QStringLiteral("long.csv"), t);
    ScriptedPromptsGuard p;
    FenetreImportNc w(m_dm.get());
    w.show();
    p->fileAnswers << f;
    QTest::mouseClick(child<QPushButton>(&w, "btnParcourir"), Qt::LeftButton);
    auto *annuler = child<QPushButton>(&w, "btnAnnuler");
    QVERIFY(!annuler->isEnabled());
    bool cliquable = false;
    // Clicking "Importer" does not return until the import ends, so the cancelling click is
    // scheduled beforehand and runs when the import lets events through. The captured locals are
    // still alive then.
    QTimer::singleShot(0, &w, [&] {
        cliquable = annuler->isEnabled();
        QTest::mouseClick(annuler, Qt::LeftButton);
    });
    p->questionAnswers << true;
    QTest::mouseClick(child<QPushButton>(&w, "btnImporter"), Qt::LeftButton);
    // Tells a real cancel from a click on a disabled button, which would have no effect.
    QVERIFY(cliquable);
    QVERIFY(w.resultat().annule);
    QCOMPARE(nombreNc(), 0);
    QVERIFY2(child<QPlainTextEdit>(&w, "edtRapport")->toPlainText().contains(QStringLiteral("annulée")),
             qPrintable(child<QPlainTextEdit>(&w, "edtRapport")->toPlainText()));
    QVERIFY(!annuler->isEnabled());
    QVERIFY(child<QPushButton>(&w, "btnFermer")->isEnabled());
}

// The register's "Importer..." opens the window on top, modal.
void TestImportUi::ouverteDepuisLeRegistre()
{
    NonConformitePage page(m_dm.get());
    page.show();
    bool vue = false;
    // The click on "Importer..." blocks while the modal window is open, so this callback has to be
    // set first. It notes what it saw and closes the window, which lets the click return.
    QTimer::singleShot(0, &page, [&] {
        auto *w = qobject_cast<FenetreImportNc *>(QApplication::activeModalWidget());
        vue = w && w->isVisible();
        if (w)
            QTest::mouseClick(child<QPushButton>(w, "btnFermer"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&page, "btnImporterNc"), Qt::LeftButton);
    QVERIFY(vue);
}

QTEST_MAIN(TestImportUi)
#include "tst_import_ui.moc"
