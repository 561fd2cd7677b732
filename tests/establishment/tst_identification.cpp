// "Présentation" > "Identification": the establishment row and its reset.
#include "common/Prompts.h"
#include "establishment/IdentificationPage.h"
#include "support/FindChild.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace olmu;
using olmu::test::child;

namespace {

// Runs the identification page in a real window over a copy of the delivered data and compares
// what its widgets show with what the database holds. Each test opens its own Ecran, which keeps
// the scripted prompts, the data module and the window together; open() must succeed before the
// other members are used. Input goes in through simulated keys, clicks and focus changes, and
// stored() then reads the row with a separate query, so that text merely typed is told apart from
// text saved.
struct Ecran
{
    // First member, hence destroyed last: the scripted answers are in place for the whole life of
    // the page.
    ScriptedPromptsGuard prompts;
    QTemporaryDir dir;
    std::unique_ptr<TdmdDatas> dm;
    std::unique_ptr<QWidget> window;
    // This pointer and the next do not own their widgets; the window does, as their parent.
    IdentificationPage *page = nullptr;
    QLineEdit *ailleurs = nullptr; // a field outside the tab

    // Returns false when the copy cannot be opened or the window does not become active in time.
    // The tests rely on keyboard focus, which a window that is only visible does not give.
    bool open()
    {
        dm = test::openDeliveredCopy(dir.path());
        if (!dm)
            return false;
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        page = new IdentificationPage(dm.get(), window.get());
        layout->addWidget(page);
        ailleurs = new QLineEdit(window.get());
        layout->addWidget(ailleurs);
        window->resize(1100, 650);
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // The page was given a bare pointer to the data module, so the window and its page go before
    // the module does.
    ~Ecran()
    {
        window.reset();
        dm.reset();
    }

    // Reads the establishment with the lowest ET_COMPTEUR. The column name is inserted as text
    // because SQL cannot bind a name, so pass constants only. A failed query or an empty table
    // gives an invalid QVariant, which converts to an empty string or 0.
    QVariant stored(const QString &field) const
    {
        QSqlQuery q(dm->dbMain());
        if (!q.exec(QStringLiteral("SELECT %1 FROM Etablissement ORDER BY ET_COMPTEUR LIMIT 1")
                        .arg(field))
            || !q.next())
            return QVariant();
        return q.value(0);
    }
};

} // namespace

class TestIdentification : public QObject
{
    Q_OBJECT
private slots:
    void fieldsShowTheRow();
    void leavingTheTabStoresTheRow();
    void kindIsStoredAtOnce();
    void resetHiddenUntilDeveloperKey();
    void reset_data();
    void reset();
};

void TestIdentification::fieldsShowTheRow()
{
    Ecran e;
    QVERIFY(e.open());
    auto *cbbET_TYPE = child<QComboBox>(e.page, "cbbET_TYPE");
    // The order of the kinds matters as well as their number: the tests that press Up or Down in
    // this list count on Public, Privé, ESPIC.
    QCOMPARE(cbbET_TYPE->count(), 3);
    QCOMPARE(cbbET_TYPE->itemText(0), QStringLiteral("Public"));
    QCOMPARE(cbbET_TYPE->itemText(1), QStringLiteral("Privé"));
    QCOMPARE(cbbET_TYPE->itemText(2), QStringLiteral("ESPIC"));
    QCOMPARE(cbbET_TYPE->currentText(), QStringLiteral("Public"));
    auto *edtET_ID = child<QLineEdit>(e.page, "edtET_ID");
    QCOMPARE(edtET_ID->text(), QStringLiteral("0"));
    QVERIFY(edtET_ID->isReadOnly());
    QVERIFY(edtET_ID->alignment() & Qt::AlignRight);
    QCOMPARE(child<QLabel>(e.page, "labStatut")->text(), QStringLiteral("-"));
    // isVisible() holds only if the parents are shown too, which open() has seen to.
    QVERIFY(child<QPlainTextEdit>(e.page, "memReponse")->isVisible());
    // The captions are looked up by text and not by object name. The list is searched for whole
    // strings, so the leading space of the first caption counts.
    QStringList libelles;
    for (const QLabel *l : e.page->findChildren<QLabel *>())
        libelles << l->text();
    for (const QString &texte :
         {QStringLiteral(" Renseignements relatifs à la gestion de l'UCPC"),
          QStringLiteral("Nom de l'établissement :"), QStringLiteral("Code postal :"),
          QStringLiteral("Ville :"), QStringLiteral("Type d'établissement :"),
          QStringLiteral("Pharmacien responsable de l'activité :"),
          QStringLiteral("Adresse e-mail :")})
        QVERIFY2(libelles.contains(texte), qPrintable(texte));
    auto *btnEnregistrer = child<QPushButton>(e.page, "btnEnregistrer");
    // Registration comes with its own feature.
    QCOMPARE(btnEnregistrer->text(), QStringLiteral("S'enregistrer sur internet"));
    QVERIFY(!btnEnregistrer->isEnabled());
    QCOMPARE(btnEnregistrer->statusTip(),
             QStringLiteral("Enregistre l'établissement sur internet afin de pouvoir transférer "
                            "les données"));
}

// Moving between fields of the page writes nothing; the row is stored as a whole when focus goes
// to a widget outside it.
void TestIdentification::leavingTheTabStoresTheRow()
{
    Ecran e;
    QVERIFY(e.open());
    child<QLineEdit>(e.page, "edtET_NOM")->setFocus();
    QTest::keyClicks(child<QLineEdit>(e.page, "edtET_NOM"), QStringLiteral("Centre Hospitalier"));
    child<QLineEdit>(e.page, "edtET_VILLE")->setFocus();
    QTest::keyClicks(child<QLineEdit>(e.page, "edtET_VILLE"), QStringLiteral("Rouen"));
    // Focus has already left the name field for the town field, yet the database still holds the
    // old empty name.
    QVERIFY(e.stored(QStringLiteral("ET_NOM")).toString().isEmpty());
    // The checks follow with no wait, so the row must be written while the focus change is being
    // handled.
    e.ailleurs->setFocus();
    QCOMPARE(e.stored(QStringLiteral("ET_NOM")).toString(), QStringLiteral("Centre Hospitalier"));
    QCOMPARE(e.stored(QStringLiteral("ET_VILLE")).toString(), QStringLiteral("Rouen"));
}

// Unlike the text fields, the kind does not wait for focus to leave the page: one press of Down
// goes from Public to Privé and is saved.
void TestIdentification::kindIsStoredAtOnce()
{
    Ecran e;
    QVERIFY(e.open());
    auto *cbbET_TYPE = child<QComboBox>(e.page, "cbbET_TYPE");
    cbbET_TYPE->setFocus();
    QTest::keyClick(cbbET_TYPE, Qt::Key_Down);
    QCOMPARE(cbbET_TYPE->currentText(), QStringLiteral("Privé"));
    // Proves that the value read next was not stored by leaving the field.
    QVERIFY(cbbET_TYPE->hasFocus());
    QCOMPARE(e.stored(QStringLiteral("ET_TYPE")).toString(), QStringLiteral("Privé"));
}

void TestIdentification::resetHiddenUntilDeveloperKey()
{
    Ecran e;
    QVERIFY(e.open());
    QPushButton *b = child<QPushButton>(e.page, "btnReinitialiser");
    QCOMPARE(b->text(), QStringLiteral("Réinitialiser l'établisssement"));
    QCOMPARE(b->statusTip(),
             QStringLiteral("Efface toutes les données concernant l'établissement"));
    QVERIFY(!b->isVisible());
    // Developer mode can only reveal the button; switching it off again does not hide it.
    e.page->setDeveloperMode(true);
    QVERIFY(b->isVisible());
    e.page->setDeveloperMode(false); // stays until the program ends
    QVERIFY(b->isVisible());
}

void TestIdentification::reset_data()
{
    QTest::addColumn<bool>("oui");
    QTest::newRow("non: rien ne change") << false;
    QTest::newRow("oui: valeurs d'origine, enregistrées") << true;
}

// Runs once with the question refused and once with it accepted, from a row whose fields were all
// moved away from the values a reset gives.
void TestIdentification::reset()
{
    QFETCH(bool, oui);
    Ecran e;
    QVERIFY(e.open());
    {
        QSqlQuery q(e.dm->dbMain());
        QVERIFY(q.exec(QStringLiteral(
            "UPDATE Etablissement SET ET_ID=4217, ET_NOM='CHU', ET_TYPE='ESPIC', ET_REFERENT='Dr "
            "X',"
            " ET_MAIL='x@y.fr', ET_CP='76000', ET_VILLE='Rouen', ET_PREP_ETA=5, ET_PREP_EXT=6,"
            " ET_CTRL_ETA=7, ET_CTRL_EXT=8")));
    }
    // The update went past the table object, so it has to reread the row before the widgets can
    // follow.
    e.dm->tblEtablissement->refresh();
    QCOMPARE(child<QLineEdit>(e.page, "edtET_ID")->text(), QStringLiteral("4217"));
    e.page->setDeveloperMode(true);
    // The answer is queued before the click, because the question is asked and answered while the
    // click is handled.
    e.prompts->questionAnswers = {oui};
    QTest::mouseClick(child<QPushButton>(e.page, "btnReinitialiser"), Qt::LeftButton);
    QCOMPARE(e.prompts->asked.size(), 1);
    QCOMPARE(
        e.prompts->asked.first().text,
        QStringLiteral("Voulez-vous réellement réinitialiser les données de l'établissement ?"));
    // A refusal must leave three things alone: the stored row, the text on screen and the table
    // state, which would no longer be Browse if an edit had been started.
    if (!oui) {
        QCOMPARE(e.stored(QStringLiteral("ET_ID")).toInt(), 4217);
        QCOMPARE(e.stored(QStringLiteral("ET_TYPE")).toString(), QStringLiteral("ESPIC"));
        QCOMPARE(child<QLineEdit>(e.page, "edtET_NOM")->text(), QStringLiteral("CHU"));
        QCOMPARE(e.dm->tblEtablissement->state(), DataTable::Browse);
        return;
    }
    // Back in Browse, the table has no edit pending: the reset is saved without leaving the page.
    QCOMPARE(e.dm->tblEtablissement->state(), DataTable::Browse);
    QCOMPARE(e.stored(QStringLiteral("ET_ID")).toInt(), 0);
    QCOMPARE(e.stored(QStringLiteral("ET_TYPE")).toString(), QStringLiteral("Public"));
    for (const char *f : {"ET_NOM", "ET_REFERENT", "ET_MAIL", "ET_CP", "ET_VILLE"})
        QVERIFY2(e.stored(QString::fromLatin1(f)).toString().isEmpty(), f);
    // The four counts go back to 1, not to 0 like the identifier; they held 5 to 8 before.
    for (const char *f : {"ET_PREP_ETA", "ET_PREP_EXT", "ET_CTRL_ETA", "ET_CTRL_EXT"})
        QCOMPARE(e.stored(QString::fromLatin1(f)).toInt(), 1);
    // The widgets must show the new values too, without a refresh() from the test.
    QCOMPARE(child<QLineEdit>(e.page, "edtET_ID")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>(e.page, "edtET_NOM")->text(), QString());
    QCOMPARE(child<QLineEdit>(e.page, "edtET_VILLE")->text(), QString());
    QCOMPARE(child<QComboBox>(e.page, "cbbET_TYPE")->currentText(), QStringLiteral("Public"));
}

QTEST_MAIN(TestIdentification)
#include "tst_identification.moc"
