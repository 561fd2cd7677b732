// The administrator code (rule, hash, change), the gate of "Paramètres" and
// the club text.
#include "app/ApplicationPage.h"
#include "app/ClubPage.h"
#include "app/ParametresPage.h"
#include "common/AdminGateUi.h"
#include "common/Prompts.h"
#include "reference/ParametreNc_frm.h"
#include "reference/ParametreProduction_frm.h"
#include "storage/AdminGate.h"
#include "storage/Datas_dmd.h"
#include "storage/Settings.h"
#include "support/FindChild.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace olmu;
using olmu::test::child;

namespace {

// The code in force while none is stored (README).
const QString DefaultCode = QStringLiteral("K4TR9VZ");

// The result is empty for a missing or unreadable file as well as for an empty one. A check that
// some text is absent would then pass for nothing, so callers pair it with a check that some other
// text is present.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The functions of the admin namespace work on one settings path shared by the whole process,
// which each test points at its own temporary folder. Tests without a data module exercise the
// code kept in the settings file; those that open a delivered copy exercise the main file, which
// then holds the code. Prompts are scripted: a test queues its answers, triggers the action, then
// reads back what was asked or said.
class TestAdminGate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The rule.
    void answer_data();
    void answer();
    void onlyAtoZMadeCapital();

    // The stored code.
    void changeStoresOnlyASaltedHash();
    void refusedChange_data();
    void refusedChange();
    void changeFromTheApplicationTab();
    void codeKeptInTheMainFile();
    void codeTakenOverFromTheSettingsFile();
    void unreadableSettingNeverGivesTheDefault_data();
    void unreadableSettingNeverGivesTheDefault();

    // The clipboard aid.
    void clipboardAid_data();
    void clipboardAid();

    // The gate.
    void gateOpensOnlyWithTheCode();
    void gateLocksAgainAndKeepsTheWindows();

    // The club text.
    void clubText();

    void screens();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("olmu.ini")); }
    // Made anew by init() and removed by cleanup(), so no settings file passes from one test to
    // the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and before each data row. The settings file is
// named but not created, so every row starts with no stored code and the default one in force.
void TestAdminGate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    admin::setCheminConfiguration(iniPath());
}

// The path outlives the test object's folder, so it is cleared before the folder is deleted.
void TestAdminGate::cleanup()
{
    admin::setCheminConfiguration(QString());
    m_dir.reset();
}

void TestAdminGate::answer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("passes");
    QTest::newRow("the code") << DefaultCode << true;
    QTest::newRow("lower case passes") << QStringLiteral("k4tr9vz") << true;
    QTest::newRow("mixed case passes") << QStringLiteral("K4tR9vZ") << true;
    // Only the first seven characters count, so whatever follows a correct code is dropped before
    // the comparison.
    QTest::newRow("characters after the seventh ignored")
        << QStringLiteral("K4TR9VZ et la suite") << true;
    QTest::newRow("six characters fail") << QStringLiteral("K4TR9V") << false;
    QTest::newRow("wrong last character") << QStringLiteral("K4TR9VY") << false;
    // The blank takes the first of the seven places, which pushes the code's last character out of
    // the comparison.
    QTest::newRow("leading blank shifts the code") << QStringLiteral(" K4TR9VZ") << false;
    QTest::newRow("empty (cancelled)") << QString() << false;
}

void TestAdminGate::answer()
{
    QFETCH(QString, answer);
    QFETCH(bool, passes);
    QCOMPARE(admin::ReponseAcceptee(answer), passes);
}

void TestAdminGate::onlyAtoZMadeCapital()
{
    // Eight characters go in and seven come out: the "h" is cut off, and "é" counts as one
    // character but keeps its case, being outside a to z.
    QCOMPARE(admin::NormaliseReponse(QStringLiteral("abcdéfgh")), QStringLiteral("ABCDéFG"));
    // A short answer is not padded, so it can never equal a code of seven characters.
    QCOMPARE(admin::NormaliseReponse(QStringLiteral("ab")), QStringLiteral("AB"));
}

// Runs without a main file open, so the change goes to the settings file and the file's bytes can
// be examined directly.
void TestAdminGate::changeStoresOnlyASaltedHash()
{
    // Another section of the file must survive.
    QVERIFY(writeIniValue(iniPath(), QStringLiteral("Mise à jour"),
                          QStringLiteral("Recherche au démarrage"), QStringLiteral("1")));

    // The old code is normalised like any answer, so lower case is accepted for it. The new code
    // gets no such help: refusedChange() has a row where lower case is refused.
    QCOMPARE(admin::ChangeCode(QStringLiteral("k4tr9vz"), QStringLiteral("ZX81ABC"),
                               QStringLiteral("ZX81ABC")),
             admin::Changement::Effectue);

    // The raw bytes are searched, not one key, so that a code in clear would be found wherever it
    // stood in the file.
    const QByteArray bytes = fileBytes(iniPath());
    QVERIFY(!bytes.contains("ZX81ABC"));
    QVERIFY(!bytes.contains(DefaultCode.toLatin1()));
    QVERIFY(bytes.contains("[Administration]"));
    // This is the prefix of an Argon2id hash in its usual text form, which carries its salt and
    // cost settings along with the hash.
    QVERIFY(bytes.contains("$argon2id$"));
    // Decoded as UTF-8 first, because the section's name has an accent that a rewrite in another
    // encoding would damage.
    QVERIFY(QString::fromUtf8(bytes).contains(QStringLiteral("[Mise à jour]")));
    QCOMPARE(readIniValue(iniPath(), QStringLiteral("Mise à jour"),
                          QStringLiteral("Recherche au démarrage")),
             QStringLiteral("1"));

    // Checks both directions: the new code passes, in lower case too, and the default stops
    // working once a code is stored.
    QVERIFY(admin::ReponseAcceptee(QStringLiteral("zx81abc")));
    QVERIFY(!admin::ReponseAcceptee(DefaultCode));

    // Salted: the same code hashed twice gives two different texts.
    QVERIFY(admin::HacheCode(QStringLiteral("ZX81ABC"))
            != admin::HacheCode(QStringLiteral("ZX81ABC")));
}

void TestAdminGate::refusedChange_data()
{
    QTest::addColumn<QString>("ancien");
    QTest::addColumn<QString>("nouveau");
    QTest::addColumn<QString>("confirmation");
    // The expected result travels as an int, a type Qt Test can store in a column and print when a
    // comparison fails.
    QTest::addColumn<int>("result");
    using C = admin::Changement;
    QTest::newRow("wrong old code") << QStringLiteral("AAAAAAA") << QStringLiteral("ZX81ABC")
                                    << QStringLiteral("ZX81ABC") << int(C::AncienIncorrect);
    // This row and the next three each break one part of the rule for a new code: exactly seven
    // characters, each a capital A to Z or a digit. The confirmation always matches here, so it
    // cannot be the cause of the refusal.
    QTest::newRow("six characters") << DefaultCode << QStringLiteral("ZX81AB")
                                    << QStringLiteral("ZX81AB") << int(C::NouveauNonConforme);
    QTest::newRow("eight characters") << DefaultCode << QStringLiteral("ZX81ABCD")
                                      << QStringLiteral("ZX81ABCD") << int(C::NouveauNonConforme);
    QTest::newRow("lower case letters") << DefaultCode << QStringLiteral("zx81abc")
                                        << QStringLiteral("zx81abc") << int(C::NouveauNonConforme);
    QTest::newRow("accented letter") << DefaultCode << QStringLiteral("ZX81ABÉ")
                                     << QStringLiteral("ZX81ABÉ") << int(C::NouveauNonConforme);
    // Both texts follow the rule and the old code is right, so the difference between them is the
    // only ground for refusing.
    QTest::newRow("confirmation differs")
        << DefaultCode << QStringLiteral("ZX81ABC") << QStringLiteral("ZX81ABD")
        << int(C::ConfirmationDifferente);
}

void TestAdminGate::refusedChange()
{
    QFETCH(QString, ancien);
    QFETCH(QString, nouveau);
    QFETCH(QString, confirmation);
    QFETCH(int, result);
    QCOMPARE(int(admin::ChangeCode(ancien, nouveau, confirmation)), result);
    // No settings file existed before the call, so finding none afterwards proves that a refusal
    // writes nothing at all.
    QVERIFY(!QFile::exists(iniPath()));
    QVERIFY(admin::ReponseAcceptee(DefaultCode));
}

// Drives the form as a user would, through key presses and the button, and checks the effect
// through the admin functions rather than through the form.
void TestAdminGate::changeFromTheApplicationTab()
{
    QTemporaryDir dataDir;
    auto dm = test::openDeliveredCopy(dataDir.path());
    QVERIFY(dm);
    ScriptedPromptsGuard prompts;
    ParametresPage page(dm.get());
    AdminCodeBox *box = page.adminCodeBox();
    QVERIFY(box);
    QVERIFY(page.applicationPage());
    QCOMPARE(box->parentWidget(), page.applicationPage());

    auto *edtAncien = child<QLineEdit>(box, "edtAncien");
    // Key presses are sent instead of setting the text, so that the field's own treatment of typed
    // input takes part in the test.
    QTest::keyClicks(edtAncien, QStringLiteral("k4tr9vz"));
    auto *edtNouveau = child<QLineEdit>(box, "edtNouveau");
    QTest::keyClicks(edtNouveau, QStringLiteral("ab12cd3"));
    QTest::keyClicks(child<QLineEdit>(box, "edtConfirmation"), QStringLiteral("ab12cd3"));
    // Letters are typed as capitals.
    QCOMPARE(edtNouveau->text(), QStringLiteral("AB12CD3"));
    // text() returns the real characters whatever the echo mode, so the comparison above works
    // although the screen hides them.
    QCOMPARE(edtNouveau->echoMode(), QLineEdit::Password);
    QTest::mouseClick(child<QPushButton>(box, "btnModifierMotDePasse"), Qt::LeftButton);

    // The whole list is compared, so a second message would fail the test as surely as a wrong
    // one.
    QCOMPARE(prompts->messages(),
             QStringList {QStringLiteral("Le mot de passe administrateur a été modifié.")});
    // The fields are emptied after a successful change. The second round below relies on this,
    // since its keys are added to whatever the fields contain.
    QVERIFY(edtAncien->text().isEmpty());
    QVERIFY(edtNouveau->text().isEmpty());
    QVERIFY(admin::ReponseAcceptee(QStringLiteral("AB12CD3")));
    QVERIFY(!admin::ReponseAcceptee(DefaultCode));

    // A second change with the former code is refused and said so.
    prompts->clear();
    // The default code is now the former one. The new code and its confirmation are both valid, so
    // only the old code can cause the refusal.
    QTest::keyClicks(edtAncien, DefaultCode);
    QTest::keyClicks(edtNouveau, QStringLiteral("CD34EF5"));
    QTest::keyClicks(child<QLineEdit>(box, "edtConfirmation"), QStringLiteral("CD34EF5"));
    QTest::mouseClick(child<QPushButton>(box, "btnModifierMotDePasse"), Qt::LeftButton);
    QCOMPARE(prompts->messages(),
             QStringList {QStringLiteral("L'ancien mot de passe est incorrect !")});
    QVERIFY(admin::ReponseAcceptee(QStringLiteral("AB12CD3")));
}

// With the main file open, the code's hash is kept in it, where every user
// of a shared folder can read it; the settings file is not written.
void TestAdminGate::codeKeptInTheMainFile()
{
    QTemporaryDir dataDir;
    auto dm = test::openDeliveredCopy(dataDir.path());
    QVERIFY(dm);
    QCOMPARE(admin::ChangeCode(DefaultCode, QStringLiteral("ZX81ABC"), QStringLiteral("ZX81ABC")),
             admin::Changement::Effectue);
    QVERIFY(!QFile::exists(iniPath()));
    // The table is read directly with SQL, to show where the hash is stored and not only that the
    // code is accepted.
    QSqlQuery q(dm->dbMain());
    QVERIFY(q.exec(QStringLiteral("select AD_MOT_DE_PASSE from Administration")));
    QVERIFY(q.next());
    QVERIFY(admin::VerifieHache(q.value(0).toString(), QStringLiteral("ZX81ABC")));
    // Exactly one row is expected: a second one would leave it open which hash counts.
    QVERIFY(!q.next());
    // Another user, whose own settings file holds nothing.
    admin::setCheminConfiguration(m_dir->filePath(QStringLiteral("autre.ini")));
    QVERIFY(admin::ReponseAcceptee(QStringLiteral("zx81abc")));
    QVERIFY(!admin::ReponseAcceptee(DefaultCode));
}

// A code that an older version kept in the settings file beside the data
// is taken over by the upgrade of the main file.
void TestAdminGate::codeTakenOverFromTheSettingsFile()
{
    QTemporaryDir dataDir;
    QVERIFY(test::copyDeliveredFiles(dataDir.path()));
    {
        // The inner block closes this data module before another one opens the same files.
        // Dropping the table makes the copy look like a main file from before the code was kept
        // there.
        auto dm = test::openDeliveredCopy(dataDir.path());
        QVERIFY(dm);
        QSqlQuery q(dm->dbMain());
        QVERIFY(q.exec(QStringLiteral("drop table Administration")));
    }
    // This settings file lies beside the data, not in the folder init() prepared, because that is
    // where the upgrade looks for an older code.
    const QString olderIni = QDir(dataDir.path()).filePath(QStringLiteral("olmu.ini"));
    QVERIFY(writeIniValue(olderIni, QString::fromUtf8(admin::SectionAdministration),
                          QString::fromUtf8(admin::CleMotDePasse),
                          admin::HacheCode(QStringLiteral("AB12CD3"))));
    TdmdDatas dm;
    dm.setDataDir(dataDir.path());
    QString error;
    // Opening the files runs the upgrade, so the settings file must already hold the hash at this
    // point.
    QVERIFY2(dm.OuvreBaseDonnees(&error), qPrintable(error));
    // Read from the main file, whatever the settings file says now.
    QVERIFY(QFile::remove(olderIni));
    // The path now names a file that no longer exists. Had the hash not been copied into the main
    // file, the default code would be back in force and the two checks below would fail.
    admin::setCheminConfiguration(olderIni);
    QVERIFY(admin::ReponseAcceptee(QStringLiteral("AB12CD3")));
    QVERIFY(!admin::ReponseAcceptee(DefaultCode));
    dm.closeAll();
}

// A settings file that holds the code but cannot be read (another user's,
// readable by its owner only) never lets the default code in.
void TestAdminGate::unreadableSettingNeverGivesTheDefault_data()
{
    QTest::addColumn<bool>("mainFileOpen");
    // The two rows cover both places a code can come from. With the main file open but holding no
    // code, the settings file still has to be consulted, and failing to read it must not count as
    // finding no code there.
    QTest::newRow("main file not open") << false;
    QTest::newRow("main file open, no code in it") << true;
}

void TestAdminGate::unreadableSettingNeverGivesTheDefault()
{
    QFETCH(bool, mainFileOpen);
    QTemporaryDir dataDir;
    std::unique_ptr<TdmdDatas> dm;
    if (mainFileOpen) {
        dm = test::openDeliveredCopy(dataDir.path());
        QVERIFY(dm);
    }
    // A settings file that cannot be opened (as another user's would be).
    QVERIFY(QDir().mkpath(iniPath()));
    // The path is now a folder: it exists but cannot be opened as a file. Unlike removed
    // permissions, this holds for any account the tests run under, an administrator's included.
    QVERIFY(!admin::codeLisible());
    QVERIFY(!admin::ReponseAcceptee(DefaultCode));
    // Changing the code must not be a way round the refusal, so the default is not accepted as the
    // old code either.
    QCOMPARE(admin::ChangeCode(DefaultCode, QStringLiteral("ZX81ABC"), QStringLiteral("ZX81ABC")),
             admin::Changement::AncienIncorrect);
    // The prompt says why instead of asking.
    ScriptedPromptsGuard prompts;
    // No answer is queued. The single message compared below shows that the user learns the
    // reason.
    QVERIFY(!DemandeCodeAdministrateur(nullptr));
    QCOMPARE(prompts->messages(), QStringList {admin::messageCodeIllisible()});
}

void TestAdminGate::clipboardAid_data()
{
    QTest::addColumn<QString>("setting"); // empty: key missing
    QTest::addColumn<bool>("codeChanged");
    QTest::addColumn<QString>("clipboardAfter");
    QTest::newRow("off by default") << QString() << false << QStringLiteral("avant");
    QTest::newRow("off") << QStringLiteral("0") << false << QStringLiteral("avant");
    QTest::newRow("on: default code") << QStringLiteral("1") << false << DefaultCode;
    // Only a hash of a changed code is stored, and a hash cannot be turned back into the code, so
    // the clipboard is left as it was.
    QTest::newRow("on, code changed: nothing to give")
        << QStringLiteral("1") << true << QStringLiteral("avant");
}

// An empty setting leaves the key out of the file altogether, which tests the default rather than
// a stored value.
void TestAdminGate::clipboardAid()
{
    QFETCH(QString, setting);
    QFETCH(bool, codeChanged);
    QFETCH(QString, clipboardAfter);
    if (!setting.isEmpty())
        QVERIFY(writeIniValue(iniPath(), QString::fromUtf8(admin::SectionAdministration),
                              QString::fromUtf8(admin::ClePressePapier), setting));
    if (codeChanged)
        QCOMPARE(
            admin::ChangeCode(DefaultCode, QStringLiteral("QW12ER3"), QStringLiteral("QW12ER3")),
            admin::Changement::Effectue);
    // A known text is put there first, so that an untouched clipboard can be told from one that
    // was filled or emptied.
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    ScriptedPromptsGuard prompts;
    QString seenDuringPrompt;
    // Runs while the prompt is up. The aid is of use only if the code is on the clipboard by then,
    // ready to be pasted, so checking afterwards would not be enough.
    prompts->onAsk = [&](const ScriptedPrompts::Asked &) {
        seenDuringPrompt = QApplication::clipboard()->text();
    };
    // With no answer queued the prompt counts as cancelled, hence the false result in every row.
    QVERIFY(!DemandeCodeAdministrateur(nullptr));
    QCOMPARE(seenDuringPrompt, clipboardAfter);
    // What the prompt found on the clipboard is still there after it closes: the earlier text is
    // not put back.
    QCOMPARE(QApplication::clipboard()->text(), clipboardAfter);
}

void TestAdminGate::gateOpensOnlyWithTheCode()
{
    QTemporaryDir dataDir;
    auto dm = test::openDeliveredCopy(dataDir.path());
    QVERIFY(dm);
    ScriptedPromptsGuard prompts;
    auto *page = new ParametresPage(dm.get());
    std::unique_ptr<ParametresPage> owner(page);
    page->resize(1000, 700);
    page->show();
    // The page has to be really shown, because isVisible() is false for every child of a hidden
    // window and the checks on the locked state would pass for nothing.
    QVERIFY(QTest::qWaitForWindowExposed(page));
    QVERIFY(!page->pgcParametres()->isVisible());
    auto *btnAfficherParametres = child<QPushButton>(page, "btnAfficherParametres");
    QVERIFY(btnAfficherParametres->isVisible());

    // Wrong: nothing shown, nothing said.
    prompts->inputAnswers = {QStringLiteral("K4TR9V")};
    QTest::mouseClick(btnAfficherParametres, Qt::LeftButton);
    // One question per click: a wrong answer does not make the gate ask again.
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("input"));
    QCOMPARE(prompts->asked.at(0).title, QStringLiteral("Saisiez votre mot de passe"));
    QCOMPARE(prompts->asked.at(0).text, QStringLiteral("Mot de passe :"));
    QVERIFY(!page->pgcParametres()->isVisible());
    // The two settings windows do not exist yet. They are built only once the code is accepted, so
    // a refusal leaves both pointers null.
    QVERIFY(!page->frmParametreProduction());
    QVERIFY(!page->frmParametreNc());

    // Cancelled: the same.
    prompts->clear();
    // A null QVariant stands for a cancelled prompt, as opposed to an answer that is wrong.
    prompts->inputAnswers = {QVariant()};
    QTest::mouseClick(btnAfficherParametres, Qt::LeftButton);
    QVERIFY(!page->pgcParametres()->isVisible());
    QVERIFY(prompts->messages().isEmpty());

    // Right, in lower case.
    prompts->clear();
    prompts->inputAnswers = {QStringLiteral("k4tr9vz")};
    QTest::mouseClick(btnAfficherParametres, Qt::LeftButton);
    QTabWidget *pgc = page->pgcParametres();
    QVERIFY(pgc->isVisible());
    QVERIFY(!child<QWidget>(page, "pnlVerrou")->isVisible());
    QCOMPARE(pgc->count(), 3);
    QCOMPARE(pgc->tabText(0), QStringLiteral("Application"));
    QCOMPARE(pgc->tabText(1), QStringLiteral("Production"));
    QCOMPARE(pgc->tabText(2), QStringLiteral("Non-conformités"));
    QVERIFY(prompts->messages().isEmpty());
    QVERIFY(page->frmParametreProduction());
    QVERIFY(page->frmParametreNc());
    // Each window must be built inside its own tab sheet, or it would appear outside the tabs it
    // belongs to.
    QCOMPARE(page->frmParametreProduction()->parentWidget(),
             child<QWidget>(page, "tsParametreProduction"));
    QCOMPARE(page->frmParametreNc()->parentWidget(), child<QWidget>(page, "tsParametreNc"));
}

void TestAdminGate::gateLocksAgainAndKeepsTheWindows()
{
    QTemporaryDir dataDir;
    auto dm = test::openDeliveredCopy(dataDir.path());
    QVERIFY(dm);
    ScriptedPromptsGuard prompts;
    // "Présentation" with another tab before "Paramètres".
    QTabWidget tabs;
    // The tab widget becomes the parent of both pages when they are added, so neither needs an
    // owner here.
    auto *other = new QWidget;
    auto *page = new ParametresPage(dm.get());
    tabs.addTab(other, QStringLiteral("Sommaire"));
    tabs.addTab(page, QStringLiteral("Paramètres"));
    tabs.resize(1000, 700);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    tabs.setCurrentWidget(page);

    prompts->inputAnswers = {DefaultCode};
    auto *btnAfficherParametres = child<QPushButton>(page, "btnAfficherParametres");
    QTest::mouseClick(btnAfficherParametres, Qt::LeftButton);
    QVERIFY(page->pgcParametres()->isVisible());
    // The addresses are kept to check, after the page was locked and opened again, that the same
    // windows came back and not new ones.
    const auto *production = page->frmParametreProduction();
    const auto *nc = page->frmParametreNc();

    // Leaving "Production" for "Application" posts the environment price being typed.
    auto *tsParametreProduction = child<QWidget>(page, "tsParametreProduction");
    page->pgcParametres()->setCurrentWidget(tsParametreProduction);
    // Setting a value leaves the record being edited, as typing does. The tab change that follows
    // has to post it, which brings the table back to Browse.
    dm->tblEnvironnement->setValue(QStringLiteral("EN_PRIX"), 11.5);
    page->pgcParametres()->setCurrentWidget(child<QWidget>(page, "tsApplication"));
    QCOMPARE(dm->tblEnvironnement->state(), DataTable::Browse);
    // Leaving "Non-conformités" posts the service being typed.
    page->pgcParametres()->setCurrentWidget(child<QWidget>(page, "tsParametreNc"));
    dm->tblService->setValue(QStringLiteral("SE_NOM"), QStringLiteral("Oncologie adulte"));
    page->pgcParametres()->setCurrentWidget(tsParametreProduction);
    QCOMPARE(dm->tblService->state(), DataTable::Browse);

    // A salary being typed is posted when the page is left and locked again.
    dm->tblSalaire->setValue(QStringLiteral("SA_POSTE"), QStringLiteral("Pharmacien chef"));
    // Going to the other tab hides the page, and coming back must find it locked, although the
    // code was given a moment ago.
    tabs.setCurrentWidget(other);
    tabs.setCurrentWidget(page);
    QVERIFY(!page->pgcParametres()->isVisible());
    QVERIFY(btnAfficherParametres->isVisible());
    QCOMPARE(dm->tblSalaire->state(), DataTable::Browse);
    // The database itself is asked, so the salary is shown to be stored and not merely gone from
    // the edit in progress.
    QSqlQuery q(dm->dbMain());
    QVERIFY(
        q.exec(QStringLiteral("Select count(*) from Salaire where SA_POSTE='Pharmacien chef'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);

    // Passing again shows the same two windows.
    prompts->inputAnswers = {DefaultCode + QStringLiteral("123")};
    // The answer queued above has three characters too many, which the gate ignores like the rule
    // tested in answer().
    QTest::mouseClick(btnAfficherParametres, Qt::LeftButton);
    QVERIFY(page->pgcParametres()->isVisible());
    QCOMPARE(page->frmParametreProduction(), production);
    QCOMPARE(page->frmParametreNc(), nc);
    // Counts the windows inside each sheet: opening the gate twice must not pile a second one on
    // the first.
    QCOMPARE(tsParametreProduction->findChildren<TfrmParametreProduction *>().size(), 1);
    QCOMPARE(child<QWidget>(page, "tsParametreNc")->findChildren<TfrmParametreNc *>().size(), 1);
    tabs.hide();
    // Deleting a child takes it out of its parent, so the tab widget does not delete the page a
    // second time.
    delete page;
}

// Follows one text through the locked, editable and locked-again states. The table's state tells
// whether an edit is in progress, and the database tells what was really stored.
void TestAdminGate::clubText()
{
    QTemporaryDir dataDir;
    auto dm = test::openDeliveredCopy(dataDir.path());
    QVERIFY(dm);
    ScriptedPromptsGuard prompts;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *club = new ClubPage(dm.get(), &window);
    // Gives the focus somewhere to go, since leaving the text is what triggers the storing.
    auto *elsewhere = new QLineEdit(&window);
    layout->addWidget(club);
    layout->addWidget(elsewhere);
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *edtClub = child<QTextEdit>(club, "edtClub");
    QVERIFY(!edtClub->toPlainText().trimmed().isEmpty());
    QVERIFY(edtClub->isReadOnly());
    // Typing into the locked text changes nothing.
    edtClub->setFocus();
    QTest::keyClicks(edtClub, QStringLiteral("zzz"));
    // The table must not even enter the edit state, or a reader without the code would hold a
    // change waiting to be posted.
    QCOMPARE(dm->tblTexte->state(), DataTable::Browse);

    // Wrong code: still read-only, nothing said.
    prompts->inputAnswers = {QStringLiteral("mauvais")};
    QTest::mouseClick(child<QPushButton>(club, "btnModifier"), Qt::LeftButton);
    QVERIFY(edtClub->isReadOnly());
    QVERIFY(prompts->messages().isEmpty());

    // Right code: editable.
    prompts->inputAnswers = {QStringLiteral("k4tr9vz")};
    QTest::mouseClick(child<QPushButton>(club, "btnModifier"), Qt::LeftButton);
    QVERIFY(!edtClub->isReadOnly());
    QVERIFY(child<QWidget>(club, "pnlMiseEnForme")->isVisible());
    edtClub->setFocus();
    // The cursor goes to the end so that the typed sentence is added in one piece after the
    // existing text.
    edtClub->moveCursor(QTextCursor::End);
    QTest::keyClicks(edtClub, QStringLiteral(" Reunion le 12 mars."));
    QCOMPARE(dm->tblTexte->state(), DataTable::Edit);

    // Leaving the text stores it.
    elsewhere->setFocus();
    QCOMPARE(dm->tblTexte->state(), DataTable::Browse);
    // Queries the database afresh at each call. A failed query or an empty table gives an empty
    // string, which makes the checks on its content fail instead of passing unnoticed.
    auto stored = [&] {
        QSqlQuery q(dm->dbMain());
        return q.exec(QStringLiteral("Select TE_CLUB from Texte")) && q.next()
            ? q.value(0).toString()
            : QString();
    };
    QVERIFY(stored().contains(QStringLiteral("Reunion le 12 mars.")));
    // Losing the focus stores the text but does not lock it: the user can go on writing without
    // giving the code again.
    QVERIFY(!edtClub->isReadOnly());

    // A failed attempt locks it again, and what was typed is kept.
    edtClub->setFocus();
    edtClub->moveCursor(QTextCursor::End);
    QTest::keyClicks(edtClub, QStringLiteral(" Salle B."));
    prompts->inputAnswers = {QStringLiteral("K4TR9V")};
    // Called directly, without a mouse click that could move the focus first. The pending words
    // therefore have to be stored by the handler, not by leaving the text as above.
    club->btnModifierClick();
    QVERIFY(edtClub->isReadOnly());
    QVERIFY(!child<QWidget>(club, "pnlMiseEnForme")->isVisible());
    QVERIFY(stored().contains(QStringLiteral("Salle B.")));
}

// Renders the gate, the "Application" tab and the club text to PNG files
// when OLMU_SCREENSHOT_DIR names a folder.
void TestAdminGate::screens()
{
    const QString dir = test::screenshotDir();
    // Without a folder the test is reported as skipped, so an ordinary run neither writes pictures
    // nor fails.
    if (dir.isEmpty())
        QSKIP("OLMU_SCREENSHOT_DIR is not set");
    QTemporaryDir dataDir;
    auto dm = test::openDeliveredCopy(dataDir.path());
    QVERIFY(dm);
    ScriptedPromptsGuard prompts;
    ParametresPage page(dm.get());
    page.resize(1100, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(test::saveScreenshot(&page, dir, QStringLiteral("gate")));
    prompts->inputAnswers = {DefaultCode};
    page.btnAfficherParametresClick();
    QVERIFY(test::saveScreenshot(&page, dir, QStringLiteral("application")));
    // Starts at 1 because the tab at index 0 is the one shown when the gate opens, already saved
    // as "application".
    for (int i = 1; i < 3; ++i) {
        page.pgcParametres()->setCurrentIndex(i);
        QVERIFY(test::saveScreenshot(&page, dir, QStringLiteral("parametres-%1").arg(i)));
    }
    page.hide();

    ClubPage club(dm.get());
    club.resize(1100, 700);
    club.show();
    QVERIFY(QTest::qWaitForWindowExposed(&club));
    QVERIFY(test::saveScreenshot(&club, dir, QStringLiteral("club")));
    // The club page asks its own question, so an answer is queued again before its button is used.
    prompts->inputAnswers = {DefaultCode};
    club.btnModifierClick();
    QVERIFY(test::saveScreenshot(&club, dir, QStringLiteral("club-editable")));
}

// Makes the main function, with the application object the widgets need. The moc file is included
// after it because the Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(TestAdminGate)
#include "tst_admin_gate.moc"
