// Save dialogs open in the last folder chosen for the same kind of file (its
// extension), kept in the settings file of the data folder; at first, and
// when that folder is gone, in the documents folder.
#include "common/Prompts.h"
#include "storage/DossierDonnees.h"
#include "storage/Settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;

class TestDossierSortie : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { storage::setDossierDonneesCourant(QString()); }
    void dernierDossierParGenre();
};

void TestDossierSortie::dernierDossierParGenre()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString data = tmp.filePath(QStringLiteral("donnees"));
    const QString exports = tmp.filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QDir().mkpath(exports));
    storage::setDossierDonneesCourant(data);

    ScriptedPromptsGuard prompts;
    const QString pdf = QDir(exports).filePath(QStringLiteral("resultats.pdf"));
    prompts->fileAnswers = {pdf};
    QCOMPARE(choisitFichierSortie(nullptr, QStringLiteral("Exporter"), QStringLiteral("a.pdf"),
                                  QStringLiteral("PDF (*.pdf)")),
             pdf);
    QCOMPARE(prompts->asked.at(0).initialPath, QDir(documentsFolder()).filePath("a.pdf"));

    // The next PDF starts where the last one went; a workbook does not.
    prompts->clear();
    choisitFichierSortie(nullptr, QStringLiteral("Exporter"), QStringLiteral("b.pdf"),
                         QStringLiteral("PDF (*.pdf)"));
    choisitFichierSortie(nullptr, QStringLiteral("Exporter"), QStringLiteral("Non-conformités"),
                         QStringLiteral("Classeur Excel (*.xlsx)"), QStringLiteral(".xlsx"));
    QCOMPARE(prompts->asked.size(), 2);
    QCOMPARE(prompts->asked.at(0).initialPath, QDir(exports).filePath("b.pdf"));
    QCOMPARE(prompts->asked.at(1).initialPath,
             QDir(documentsFolder()).filePath("Non-conformités"));
    QCOMPARE(dossierInitialSortie(QStringLiteral("pdf")), QDir(exports).absolutePath());
    QVERIFY(QFileInfo::exists(settingsFilePath()));

    // A cancelled dialog remembers nothing; a folder gone since is not offered.
    QVERIFY(QDir(exports).removeRecursively());
    QCOMPARE(dossierInitialSortie(QStringLiteral("pdf")), documentsFolder());
}

QTEST_MAIN(TestDossierSortie)
#include "tst_dossiersortie.moc"
