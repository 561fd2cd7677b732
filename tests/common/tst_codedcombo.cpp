// Coded lists and their drop-down: names for keys, masked rows, French
// order, the "Autre" companion, binding to a table object.
#include "support/ChooseItem.h"
#include "common/CodedComboBox.h"
#include "storage/CodedList.h"
#include "storage/DataTable.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

using namespace olmu;

namespace {

// Tests CodedList, which a query fills with keys, names and an optional mask, and CodedComboBox,
// which offers such a list, holds a key and can be bound to a DataTable field. The tests share one
// in-memory SQLite connection, opened in initTestCase; init() rebuilds both tables before each of
// them, so a test may change rows freely. The expected values rest on the ten Item rows inserted
// there. Tests on a bound box add their own Fiche rows before opening the table, which starts on
// the first one.
const char *Connection = "codedcombo";

// Every call returns a handle on the same named connection, so the helpers, the lists and the
// tables see the same data.
QSqlDatabase db()
{
    return QSqlDatabase::database(QString::fromLatin1(Connection));
}

// Aborts the whole program on failure, since results on a badly prepared table would mean nothing.
void exec(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
}

// The entries offered, in the list's own order; a masked row is absent although nameOf() still
// names it.
QStringList names(const CodedList &list)
{
    QStringList n;
    for (const auto &e : list.entries())
        n << e.name;
    return n;
}

// What the drop-down really holds, which can differ from what displayText() shows for the current
// key.
QStringList items(const QComboBox *box)
{
    QStringList n;
    for (int i = 0; i < box->count(); ++i)
        n << box->itemText(i);
    return n;
}

// Chooses an entry the way a user does: opens the list, picks, closes it.
using test::choose;

} // namespace

class TestCodedCombo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listLeavesOutUnnamedAndMasked();
    void listOrderIsFrench();
    void listBindsValues();
    void listReportsErrors();
    void nameOfEmptyKeys_data();
    void nameOfEmptyKeys();

    void comboShowsMaskedAndKeepsUnknown();
    void comboKeepsShownNameWhenListChanges();
    void comboBoundToTable();
    void comboDeleteClears();
    void autreRuleAtOpening();
    void autreRuleWhenListCloses();
    void autreRuleOnKeys();
};

void TestCodedCombo::initTestCase()
{
    QSqlDatabase d
        = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(Connection));
    // An in-memory database lives only as long as its connection, so this one stays open for all
    // the tests.
    d.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(d.open());
}

// Qt Test calls this before every test function and again before every data row.
void TestCodedCombo::init()
{
    exec("drop table if exists Item");
    exec("drop table if exists Fiche");
    exec("create table Item (IT_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, IT_NOM VARCHAR(50), "
         "IT_CAT INTEGER, IT_MASQUER BOOLEAN DEFAULT 0)");
    exec("create table Fiche (FI_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, FI_CHOIX INTEGER, "
         "FI_CHOIX_AUTRE VARCHAR(50))");
    // Keys are written out because the tests refer to them: 6 has no name, 7 only spaces, 8 is
    // masked, 9 is "Autre" and 10 stands alone in category 2. The others mix capitals, small
    // letters and accents for the sorting test.
    exec("insert into Item (IT_COMPTEUR, IT_NOM, IT_CAT, IT_MASQUER) values "
         "(1, 'Zinc', 1, 0), (2, 'azote', 1, 0), (3, 'Élimination', 1, 0), (4, 'Bac', 1, 0),"
         "(5, 'éther', 1, 0), (6, null, 1, 0), (7, '  ', 1, 0), (8, 'Caché', 1, 1),"
         "(9, 'Autre', 1, 0), (10, 'Ailleurs', 2, 0)");
}

void TestCodedCombo::listLeavesOutUnnamedAndMasked()
{
    const CodedList list = CodedList::fromQuery(
        db(), "select IT_COMPTEUR, IT_NOM, IT_MASQUER from Item where IT_CAT = 1");
    QVERIFY(!names(list).contains("Caché"));
    // Category 1 has nine rows; leaving out 6 and 7 (no name) and 8 (masked) gives six.
    QCOMPARE(list.size(), 6);
    QVERIFY(!list.offers(6));
    // A row without a name is dropped entirely, whereas the masked row 8 remains known.
    QVERIFY(!list.knows(6));
    QVERIFY(!list.knows(7));
    // A masked row is not offered but still reads as its name.
    QVERIFY(!list.offers(8));
    QCOMPARE(list.nameOf(8), QStringLiteral("Caché"));
    QCOMPARE(list.keyOf("Autre"), qint64(9));
    // Without a third column nothing is masked.
    const CodedList all = CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM from Item");
    QVERIFY(all.offers(8));
}

void TestCodedCombo::listOrderIsFrench()
{
    const CodedList list = CodedList::fromQuery(
        db(), "select IT_COMPTEUR, IT_NOM, IT_MASQUER from Item where IT_CAT = 1 order by IT_NOM");
    // SQLite's default order compares bytes and would give Autre, Bac, Zinc, azote, Élimination,
    // éther, so the order expected here has to come from CodedList.
    QCOMPARE(names(list), (QStringList {"Autre", "azote", "Bac", "Élimination", "éther", "Zinc"}));
    // Positions count from 0; that key 3 also sits at position 3 is a coincidence of the data.
    QCOMPARE(list.indexOf(3), 3);
}

void TestCodedCombo::listBindsValues()
{
    const CodedList list
        = CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM from Item where IT_CAT = ?", {2});
    QCOMPARE(names(list), QStringList {"Ailleurs"});
    // A value is never read as SQL.
    const CodedList none = CodedList::fromQuery(
        db(), "select IT_COMPTEUR, IT_NOM from Item where IT_NOM = ?", {"x' or '1'='1"});
    // Bound as one text, the value is compared whole with the names and equals none; pasted
    // between quotes it would have made a condition true for every row.
    QVERIFY(none.isEmpty());
}

void TestCodedCombo::listReportsErrors()
{
    // A failed query gives an empty list and fills the optional error text, so an empty list alone
    // does not tell a failure from a query without rows.
    QString error;
    const CodedList list = CodedList::fromQuery(db(), "select nothing from Nowhere", {}, &error);
    QVERIFY(list.isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestCodedCombo::nameOfEmptyKeys_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::newRow("null") << QVariant();
    QTest::newRow("zero") << QVariant(0);
    QTest::newRow("negative") << QVariant(-4);
    QTest::newRow("unknown") << QVariant(999);
    QTest::newRow("empty text") << QVariant(QString());
}

void TestCodedCombo::nameOfEmptyKeys()
{
    QFETCH(QVariant, key);
    const CodedList list = CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM from Item");
    // QString compares null and empty as equal, so this asks only for an empty name.
    QCOMPARE(list.nameOf(key), QString());
}

void TestCodedCombo::comboShowsMaskedAndKeepsUnknown()
{
    CodedComboBox box;
    box.setList(CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM, IT_MASQUER from Item"));
    QVERIFY(!items(&box).contains("Caché"));
    // Key 8 is masked: the box shows its name and keeps the key, but no item matches, hence the
    // index -1 below.
    box.setKey(8);
    QCOMPARE(box.displayText(), QStringLiteral("Caché"));
    QCOMPARE(box.key(), qint64(8));
    QCOMPARE(box.currentIndex(), -1);
    box.setKey(4);
    QCOMPARE(box.displayText(), QStringLiteral("Bac"));
    QCOMPARE(box.currentText(), QStringLiteral("Bac"));
    box.setKey(555); // no such row: shown as unknown, the key is kept
    QCOMPARE(box.displayText(), QStringLiteral("(inconnu)"));
    QCOMPARE(box.key(), qint64(555));
    QVERIFY(box.hasValue());
    // Zero means no value, unlike 555, which counts as a value even though no row bears it.
    box.setKey(0);
    QVERIFY(!box.hasValue());
}

void TestCodedCombo::comboKeepsShownNameWhenListChanges()
{
    CodedComboBox box;
    box.setList(CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM from Item where IT_CAT=1"));
    box.setKey(1);
    // Zinc (key 1) is in category 1, so the new list does not contain it; the box must keep both
    // the key and the name already shown.
    box.setList(CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM from Item where IT_CAT=2"));
    QCOMPARE(items(&box), QStringList {"Ailleurs"});
    QCOMPARE(box.displayText(), QStringLiteral("Zinc"));
    QCOMPARE(box.key(), qint64(1));
    // A list that offers the key selects it.
    box.setList(CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM from Item"));
    // currentText() reads the selected item, so this proves a real selection and not just a
    // remembered name.
    QCOMPARE(box.currentText(), QStringLiteral("Zinc"));
}

void TestCodedCombo::comboBoundToTable()
{
    // One record for each case met while moving: an offered key, a masked key and no key.
    exec("insert into Fiche (FI_CHOIX) values (4), (8), (null)");
    DataTable table(QString::fromLatin1(Connection), "Fiche");
    QVERIFY(table.open());
    CodedComboBox box;
    box.setList(CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM, IT_MASQUER from Item"));
    box.bind(&table, "FI_CHOIX");
    // Binding shows the current record at once, without waiting for a move.
    QCOMPARE(box.displayText(), QStringLiteral("Bac"));
    table.next();
    QCOMPARE(box.displayText(), QStringLiteral("Caché"));
    table.next();
    QCOMPARE(box.displayText(), QString());
    box.show();
    choose(&box, "Zinc");
    // Choosing an entry opens the edit by itself and puts the key in the record, but post() is
    // still needed to save it.
    QCOMPARE(table.state(), DataTable::Edit);
    QCOMPARE(table.integer("FI_CHOIX"), qint64(1));
    QVERIFY(table.post());
    // Read back with a separate query, to check the database and not the table's own copy. The
    // highest key is the third record, the one just edited.
    QSqlQuery q(db());
    q.exec("select FI_CHOIX from Fiche order by FI_COMPTEUR desc limit 1");
    q.next();
    QCOMPARE(q.value(0).toInt(), 1);
    // A value set by the program shows at once.
    table.setValue("FI_CHOIX", 2);
    QCOMPARE(box.displayText(), QStringLiteral("azote"));
    // Cancelling goes back to the posted value: azote (2) gives way to Zinc (1).
    table.cancel();
    QCOMPARE(box.displayText(), QStringLiteral("Zinc"));
}

void TestCodedCombo::comboDeleteClears()
{
    exec("insert into Fiche (FI_CHOIX) values (4)");
    DataTable table(QString::fromLatin1(Connection), "Fiche");
    QVERIFY(table.open());
    CodedComboBox box;
    box.setList(CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM from Item"));
    box.bind(&table, "FI_CHOIX");
    // Created after the binding and before the key press, so the count of 1 below comes from the
    // user's action.
    QSignalSpy edited(&box, &CodedComboBox::keyEdited);
    box.show();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(box.displayText(), QString());
    // The field becomes null, not 0.
    QVERIFY(table.isNull("FI_CHOIX"));
    QCOMPARE(edited.count(), 1);
}

void TestCodedCombo::autreRuleAtOpening()
{
    // The first record holds "Autre" (9) and the second "Bac" (4), so one move goes from companion
    // shown to companion hidden.
    exec("insert into Fiche (FI_CHOIX, FI_CHOIX_AUTRE) values (9, 'texte libre'), (4, 'gardé')");
    DataTable table(QString::fromLatin1(Connection), "Fiche");
    QVERIFY(table.open());
    // Declared after the table and therefore destroyed before it, together with its child widgets:
    // the bound box never outlives its table.
    QWidget window;
    auto *box = new CodedComboBox(&window);
    auto *label = new QLabel("précisez (autre) :", &window);
    auto *edit = new QLineEdit(&window);
    box->setList(CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM from Item"));
    box->setCompanion(label, edit);
    box->bind(&table, "FI_CHOIX");
    // isVisible() is true only when the parent window is shown as well, so the window comes first.
    window.show();
    QVERIFY(edit->isVisible());
    QVERIFY(label->isVisible());
    QVERIFY(box->companionShown());
    // No choice is made here: changing record is enough for the rule to apply again.
    table.next();
    QVERIFY(!edit->isVisible());
    QVERIFY(!label->isVisible());
}

void TestCodedCombo::autreRuleWhenListCloses()
{
    exec("insert into Fiche (FI_CHOIX) values (4)");
    DataTable table(QString::fromLatin1(Connection), "Fiche");
    QVERIFY(table.open());
    QWidget window;
    auto *box = new CodedComboBox(&window);
    auto *label = new QLabel("précisez (autre) :", &window);
    auto *edit = new QLineEdit(&window);
    box->setList(CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM from Item"));
    box->setCompanion(label, edit);
    box->bind(&table, "FI_CHOIX");
    window.show();
    QVERIFY(!edit->isVisible());
    choose(box, "Autre");
    QVERIFY(edit->isVisible());
    QVERIFY(label->isVisible());
    // Hiding the field must not empty it: the text typed under "Autre" is still there after "Bac"
    // is chosen.
    edit->setText("précision");
    choose(box, "Bac");
    QVERIFY(!edit->isVisible());
    QCOMPARE(edit->text(), QStringLiteral("précision"));
    // A name that only looks like "Autre" does not open it.
    exec("update Item set IT_NOM = 'autre' where IT_COMPTEUR = 10");
    // The list now holds both "Autre" (9) and "autre" (10), which differ only by their capital.
    box->setList(CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM from Item"));
    choose(box, "autre");
    QVERIFY(!edit->isVisible());
}

void TestCodedCombo::autreRuleOnKeys()
{
    QWidget window;
    auto *box = new CodedComboBox(&window);
    auto *edit = new QLineEdit(&window);
    box->setList(CodedList::fromQuery(db(), "select IT_COMPTEUR, IT_NOM from Item where IT_CAT=1"));
    // The label is optional; a null one leaves only the field to show and hide. No table is bound
    // either, so the rule works from the box alone.
    box->setCompanion(nullptr, edit);
    window.show();
    box->setFocus();
    // First entry in French order is "Autre"; the arrow keys choose without the list.
    QTest::keyClick(box, Qt::Key_Down);
    // No key was set, so nothing was selected and the first press lands on entry 0.
    QCOMPARE(box->displayText(), QStringLiteral("Autre"));
    QVERIFY(edit->isVisible());
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->displayText(), QStringLiteral("azote"));
    // Each press applies the rule at once, though no list was opened or closed.
    QVERIFY(!edit->isVisible());
}

// Widgets need a QApplication, which this macro creates and the guiless one does not.
QTEST_MAIN(TestCodedCombo)
#include "tst_codedcombo.moc"
