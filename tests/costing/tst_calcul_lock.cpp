// The password lock protects a simulation from deletion: its password is
// asked first, and only the right one lets the usual question through.
#include "costing/CalculStore.h"
#include "costing/LockPassword.h"

#include "CalculScreen.h"

#include <QPushButton>
#include <QToolButton>

using namespace olmu;
using olmu::test::CalculScreen;

class TestCalculLock : public QObject
{
    Q_OBJECT
private slots:
    void deletingALockedSimulationAsksItsPassword_data();
    void deletingALockedSimulationAsksItsPassword();
    void newPasswordTypedTwice_data();
    void newPasswordTypedTwice();
};

void TestCalculLock::deletingALockedSimulationAsksItsPassword_data()
{
    QTest::addColumn<QVariant>("typed"); // invalid: the password box is cancelled
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("left");
    QTest::newRow("password box cancelled") << QVariant() << QStringList {"input"} << 2;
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
    QVERIFY(calcul->post());
    s.clickCalcul(2);
    QVERIFY(s.page->pnlPassword->isVisible());
    s.prompts->inputAnswers = {typed};
    s.prompts->questionAnswers = {true};
    QTest::mouseClick(s.page->btnSupprimerCout, Qt::LeftButton);
    QStringList kinds;
    for (const auto &a : s.prompts->asked)
        kinds << a.kind;
    QCOMPARE(kinds, asked);
    if (asked.contains("information"))
        QCOMPARE(s.prompts->messages(), QStringList {QStringLiteral("Mot de passe erroné !")});
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM Calcul")), QVariant(left));
}

void TestCalculLock::newPasswordTypedTwice_data()
{
    QTest::addColumn<QVariantList>("typed");
    QTest::addColumn<bool>("set");
    QTest::newRow("twice the same") << QVariantList {"Secret 1", "Secret 1"} << true;
    QTest::newRow("a typo") << QVariantList {"Secret 1", "Secret1"} << false;
    QTest::newRow("confirmation cancelled") << QVariantList {"Secret 1", QVariant()} << false;
}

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
    if (!set && typed.at(1).isValid())
        QCOMPARE(prompts->messages(),
                 QStringList {QString::fromUtf8(MessageMotsDePasseDifferents)});
}

QTEST_MAIN(TestCalculLock)
#include "tst_calcul_lock.moc"
