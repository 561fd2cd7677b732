// The password lock protects a simulation from deletion: its password is
// asked first, and only the right one lets the usual question through.
#include "costing/CalculStore.h"
#include "costing/LockPassword.h"

#include "CalculScreen.h"
#include "support/FindChild.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace olmu;
using olmu::test::CalculScreen;
using olmu::test::child;

// Tests queue the prompt answers first, act on the widgets, then check which boxes were asked and
// what the main file holds. Those that open a CalculScreen work on their own temporary copy, so a
// lock set for one data row does not reach the next.
class TestCalculLock : public QObject
{
    Q_OBJECT
private slots:
    void deletingALockedSimulationAsksItsPassword_data();
    void deletingALockedSimulationAsksItsPassword();
    void lockSetWithAPasswordTypedTwice_data();
    void lockSetWithAPasswordTypedTwice();
    void passwordFieldAsksASecondTime_data();
    void passwordFieldAsksASecondTime();
    void lockTakenOffOnlyWithThePassword_data();
    void lockTakenOffOnlyWithThePassword();
    void newPasswordTypedTwice_data();
    void newPasswordTypedTwice();
};

// The copy holds two calculations, so left is 2 when nothing was deleted and 1 when the simulation
// went. The kinds in asked are listed in the order the boxes must appear.
void TestCalculLock::deletingALockedSimulationAsksItsPassword_data()
{
    QTest::addColumn<QVariant>("typed"); // invalid: the password box is cancelled
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("left");
    QTest::newRow("password box cancelled") << QVariant() << QStringList {"input"} << 2;
    // Differs from the stored password by case only, so the comparison must be case-sensitive.
    QTest::newRow("wrong password")
        << QVariant(QStringLiteral("ABC")) << QStringList {"input", "information"} << 2;
    QTest::newRow("right password")
        << QVariant(QStringLiteral("abc")) << QStringList {"input", "question"} << 1;
}

void TestCalculLock::deletingALockedSimulationAsksItsPassword()
{
    QFETCH(QVariant, typed);
    QFETCH(QStringList, asked);
    QFETCH(int, left);
    CalculScreen s;
    QVERIFY(s.open());
    DataTable *calcul = s.dm->tblCalcul;
    QVERIFY(calcul->locateKey(2));
    calcul->setValue(QStringLiteral("CA_VEROUILLE"), 1);
    calcul->setValue(QStringLiteral("CA_PASSE"), HashMotDePasse(QStringLiteral("abc")));
    // The lock has to be posted before the click, because selecting the row is what brings up the
    // password panel.
    QVERIFY(calcul->post());
    s.clickCalcul(2);
    QVERIFY(child<QWidget>(s.page, "pnlPassword")->isVisible());
    s.prompts->inputAnswers = {typed};
    // A yes is queued for every data row: if the question were reached after a wrong password, the
    // simulation would be deleted and left would no longer be 2.
    s.prompts->questionAnswers = {true};
    QTest::mouseClick(child<QToolButton>(s.page, "btnSupprimerCout"), Qt::LeftButton);
    QStringList kinds;
    for (const auto &a : s.prompts->asked)
        kinds << a.kind;
    QCOMPARE(kinds, asked);
    if (asked.contains("information"))
        QCOMPARE(s.prompts->messages(), QStringList {QStringLiteral("Mot de passe erroné !")});
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM Calcul")), QVariant(left));
}

// The value of locked serves twice: as the index expected in the combo box and as the CA_VEROUILLE
// expected in the file.
void TestCalculLock::lockSetWithAPasswordTypedTwice_data()
{
    QTest::addColumn<QVariantList>("typed");
    QTest::addColumn<int>("locked");
    QTest::newRow("twice the same") << QVariantList {"Secret", "Secret"} << 1;
    QTest::newRow("a typo") << QVariantList {"Secret", "Secert"} << 0;
    // One invalid answer is enough, as cancelling the first box ends the request.
    QTest::newRow("cancelled") << QVariantList {QVariant()} << 0;
}

// "Mot de passe" chosen in "Vérouillage :" on a calculation without one.
void TestCalculLock::lockSetWithAPasswordTypedTwice()
{
    QFETCH(QVariantList, typed);
    QFETCH(int, locked);
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    auto *mode = test::child<QComboBox>(s.editor, "cbbCA_VEROUILLE");
    s.prompts->inputAnswers = typed;
    CalculScreen::focus(mode);
    // Down moves from index 0 to 1 and raises the password boxes; after a typo or a cancel the
    // combo box must be back on 0.
    QTest::keyClick(mode, Qt::Key_Down);
    QCOMPARE(mode->currentIndex(), locked);
    CalculScreen::focus(child<DataGrid>(s.page, "dbgCalcul")); // leaves the page
    QCOMPARE(s.stored(QStringLiteral("SELECT CA_VEROUILLE FROM Calcul WHERE CA_COMPTEUR=2")),
             QVariant(locked));
    const QString stocke
        = s.stored(QStringLiteral("SELECT CA_PASSE FROM Calcul WHERE CA_COMPTEUR=2")).toString();
    // When the lock is refused, the password typed must not have been stored either.
    QCOMPARE(VerifieMotDePasse(QStringLiteral("Secret"), stocke), locked == 1);
}

void TestCalculLock::passwordFieldAsksASecondTime_data()
{
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<bool>("stored");
    QTest::newRow("same") << QVariant(QStringLiteral("Neuf 2")) << true;
    QTest::newRow("typo") << QVariant(QStringLiteral("Neuf2")) << false;
}

// The first password is typed in the field itself and only the confirmation comes from a prompt,
// raised when the field is left; its answer is therefore queued before typing.
void TestCalculLock::passwordFieldAsksASecondTime()
{
    QFETCH(QVariant, second);
    QFETCH(bool, stored);
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    auto *field = test::child<QLineEdit>(s.editor, "edtCA_PASSE");
    s.prompts->inputAnswers = {second};
    CalculScreen::type(field, QStringLiteral("Neuf 2"));
    CalculScreen::focus(child<DataGrid>(s.page, "dbgCalcul"));
    // A match needs the confirmation alone; a mismatch brings one more box, hence 2.
    QCOMPARE(s.prompts->asked.size(), stored ? 1 : 2);
    const QString stocke
        = s.stored(QStringLiteral("SELECT CA_PASSE FROM Calcul WHERE CA_COMPTEUR=2")).toString();
    QCOMPARE(VerifieMotDePasse(QStringLiteral("Neuf 2"), stocke), stored);
}

void TestCalculLock::lockTakenOffOnlyWithThePassword_data()
{
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<int>("locked");
    QTest::newRow("right password") << QVariant(QStringLiteral("abc")) << 0;
    QTest::newRow("wrong password") << QVariant(QStringLiteral("abd")) << 1;
    QTest::newRow("cancelled") << QVariant() << 1;
}

void TestCalculLock::lockTakenOffOnlyWithThePassword()
{
    QFETCH(QVariant, typed);
    QFETCH(int, locked);
    CalculScreen s;
    QVERIFY(s.open());
    DataTable *calcul = s.dm->tblCalcul;
    QVERIFY(calcul->locateKey(2));
    calcul->setValue(QStringLiteral("CA_VEROUILLE"), 1);
    calcul->setValue(QStringLiteral("CA_PASSE"), HashMotDePasse(QStringLiteral("abc")));
    QVERIFY(calcul->post());
    s.clickCalcul(2);
    // The panel reads its own line edit and not a prompt, so inputAnswers stays free for the
    // question asked on unlocking.
    QTest::keyClicks(child<QLineEdit>(s.page, "edtPassword"), QStringLiteral("abc"));
    QTest::keyClick(child<QLineEdit>(s.page, "edtPassword"), Qt::Key_Return);
    QVERIFY(child<QWidget>(s.page, "pnlProduction")->isVisible());
    auto *mode = test::child<QComboBox>(s.editor, "cbbCA_VEROUILLE");
    QCOMPARE(mode->currentIndex(), 1);
    s.prompts->inputAnswers = {typed};
    CalculScreen::focus(mode);
    // Up asks to go from 1 to 0; without the right password the index must return to 1.
    QTest::keyClick(mode, Qt::Key_Up);
    QCOMPARE(mode->currentIndex(), locked);
    CalculScreen::focus(child<DataGrid>(s.page, "dbgCalcul"));
    QCOMPARE(s.stored(QStringLiteral("SELECT CA_VEROUILLE FROM Calcul WHERE CA_COMPTEUR=2")),
             QVariant(locked));
}

void TestCalculLock::newPasswordTypedTwice_data()
{
    QTest::addColumn<QVariantList>("typed");
    QTest::addColumn<bool>("set");
    QTest::newRow("twice the same") << QVariantList {"Secret 1", "Secret 1"} << true;
    QTest::newRow("a typo") << QVariantList {"Secret 1", "Secret1"} << false;
    QTest::newRow("confirmation cancelled") << QVariantList {"Secret 1", QVariant()} << false;
}

// Calls the function directly, without a screen. On failure the output string must stay empty, so
// a caller cannot pick up a half-confirmed password.
void TestCalculLock::newPasswordTypedTwice()
{
    QFETCH(QVariantList, typed);
    QFETCH(bool, set);
    ScriptedPromptsGuard prompts;
    prompts->inputAnswers = typed;
    QString password;
    QCOMPARE(DemandeNouveauMotDePasse(nullptr, &password), set);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("input"));
    QCOMPARE(password, set ? QStringLiteral("Secret 1") : QString());
    // Only a second answer that was given and differs must bring the message; at(1) exists because
    // each data row lists two answers.
    if (!set && typed.at(1).isValid())
        QCOMPARE(prompts->messages(),
                 QStringList {QString::fromUtf8(MessageMotsDePasseDifferents)});
}

QTEST_MAIN(TestCalculLock)
#include "tst_calcul_lock.moc"
