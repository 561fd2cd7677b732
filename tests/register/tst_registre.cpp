// Rules of the register: numbering, deletion, renumbering, searches, steps,
// observation periods, and the "periods" command.
#include "register/Registre.h"
#include "storage/GCode.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;

namespace {

// Runs the register rules on a data set opened afresh in its own temporary folder for each test
// and each data row, so that nothing one test stores can reach the next. The helpers write and
// read the tables in plain SQL, past the DataTable objects of m_dm, so a table usually has to be
// refreshed before its loaded rows can be relied on. The functions under test then act on the
// current row of those tables, and results are checked both in the table (cursor, order, values)
// and in the database. The last test closes the data and runs the command-line program on the same
// folder.
QSqlDatabase qdb(TdmdDatas *dm)
{
    return dm->dbQualite();
}

// Gives back the key of the new row, which locateKey() and EN_NC expect. An invalid date or a null
// string is stored as SQL NULL, while an empty string that is not null is stored as it is. Errors
// end the program through qFatal(), because QVERIFY contains a bare return and cannot stand in a
// function that gives a value.
qint64 insertNc(TdmdDatas *dm, int numero, const QDate &date, const QString &ordonnancier = {})
{
    QSqlQuery q(qdb(dm));
    q.prepare(QStringLiteral(
        "insert into NonConformite (NC_NUMERO, NC_DATE, NC_ORDONNANCIER) values (?, ?, ?)"));
    q.addBindValue(numero);
    // ISO text (2024-03-01) sorts in date order even when compared as plain text, and the rows
    // written directly in SQL below use the same form.
    q.addBindValue(date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant());
    q.addBindValue(ordonnancier.isNull() ? QVariant() : QVariant(ordonnancier));
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toLongLong();
}

void insertStep(TdmdDatas *dm, qint64 nc)
{
    QSqlQuery q(qdb(dm));
    q.prepare(QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE) values (?, 1)"));
    q.addBindValue(nc);
    QVERIFY(q.exec());
}

// Counts in the database rather than in tblEtapeNc, which shows only the steps of the current
// non-conformity. That lets a test look at a row that is deleted or not current.
int countSteps(TdmdDatas *dm, qint64 nc)
{
    QSqlQuery q(qdb(dm));
    q.prepare(QStringLiteral("select count(*) from Etape_NonConformite where EN_NC=?"));
    q.addBindValue(nc);
    q.exec();
    q.next();
    return q.value(0).toInt();
}

// NC_COMPTEUR is the key given at insertion, so position i in the list is the row entered i-th,
// whatever its number or date.
QList<int> numbersInCreationOrder(TdmdDatas *dm)
{
    QList<int> list;
    QSqlQuery q(qdb(dm));
    q.exec(QStringLiteral("select NC_NUMERO from NonConformite order by NC_COMPTEUR"));
    while (q.next())
        list.append(q.value(0).toInt());
    return list;
}

// For preparing data only: a refused statement stops the whole run with its SQL text, instead of
// letting a later comparison fail for an unrelated reason.
void exec(TdmdDatas *dm, const QString &sql)
{
    QSqlQuery q(qdb(dm));
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

} // namespace

// Qt Test runs each private slot as a test, except init() and cleanup(), called around each run,
// and the slots ending in _data, which fill the rows the slot of the same name goes through one by
// one.
class TestRegistre : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numbering_data();
    void numbering();
    void deleteThenAddReusesNumber();
    void deleteRemovesStepsOnly();
    void deleteIsAtomic();
    void deleteKeepsPosition();
    void renumberInCreationOrder();
    void renumberIsAtomic();
    void renumberLargeRegister();
    void searchNumber();
    void searchOrdonnancier_data();
    void searchOrdonnancier();

    void gravity_data();
    void gravity();
    void stepWrite();

    void periodRates_data();
    void periodRates();
    void periodKeepsFormerValues();
    void finishedPeriodNotRecomputed();
    void addAndFinishPeriods();
    void periodDetailList();

    void cliPeriodsJson();

private:
    // Declared before m_dm so that it is destroyed after it: members go in reverse order, and the
    // databases must be closed before their folder is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TdmdDatas> m_dm;
};

// A failure here makes Qt skip the test itself and go straight to cleanup(), so the tests can use
// m_dm without checking it.
void TestRegistre::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dm = test::openDeliveredCopy(m_dir->path());
    QVERIFY(m_dm);
}

// Closes the databases first, then deletes the folder holding them. Resetting an empty pointer
// does nothing, which matters after cliPeriodsJson(), where m_dm is already released.
void TestRegistre::cleanup()
{
    m_dm.reset();
    m_dir.reset();
}

// The new number is the highest present plus one: {1, 2, 5} gives 6, so the gap at 3 is not
// filled, and {9, 3} gives 10, so the last number entered does not decide. An empty register
// starts at 1.
void TestRegistre::numbering_data()
{
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty register") << QList<int> {} << 1;
    QTest::newRow("gap after 2") << QList<int> {1, 2, 5} << 6;
    QTest::newRow("unordered") << QList<int> {9, 3} << 10;
}

void TestRegistre::numbering()
{
    QFETCH(QList<int>, present);
    QFETCH(int, expected);
    for (int n : present)
        insertNc(m_dm.get(), n, QDate(2024, 1, 1));
    DataTable *nc = m_dm->tblNonConformite;
    nc->refresh();
    QVERIFY(AjouteNonConformite(nc, QDate::currentDate()));
    // The addition must be complete on return: no edit left pending, and a key given by the
    // database, which shows that the row is stored.
    QCOMPARE(nc->state(), DataTable::Browse);
    QVERIFY(nc->currentKey() > 0);
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(expected));
    QCOMPARE(nc->value("NC_DATE").toDate(), QDate::currentDate());
    QCOMPARE(nc->recordCount(), present.size() + 1);
}

// The next number comes from the rows present, not from a counter that remembers past ones. Once 6
// is deleted the highest is 5 again, so the next addition gets 6 a second time.
void TestRegistre::deleteThenAddReusesNumber()
{
    for (int n : {1, 2, 5})
        insertNc(m_dm.get(), n, QDate(2024, 1, 1));
    DataTable *nc = m_dm->tblNonConformite;
    nc->refresh();
    QVERIFY(AjouteNonConformite(nc, QDate::currentDate()));
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(6));
    // Deletes the row just added, since AjouteNonConformite() leaves it current.
    QVERIFY(SupprimeNonConformite(nc));
    QCOMPARE(nc->recordCount(), 3);
    QVERIFY(AjouteNonConformite(nc, QDate::currentDate()));
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(6));
}

void TestRegistre::deleteRemovesStepsOnly()
{
    const qint64 a = insertNc(m_dm.get(), 1, QDate(2024, 1, 1));
    const qint64 b = insertNc(m_dm.get(), 2, QDate(2024, 1, 2));
    for (int i = 0; i < 3; ++i)
        insertStep(m_dm.get(), a);
    insertStep(m_dm.get(), b);
    DataTable *nc = m_dm->tblNonConformite;
    nc->refresh();
    QVERIFY(nc->locateKey(a));
    // tblEtapeNc follows the current non-conformity: moving to a is enough to load its three
    // steps, with no refresh of the detail.
    QCOMPARE(m_dm->tblEtapeNc->recordCount(), 3);
    QVERIFY(SupprimeNonConformite(nc));
    QCOMPARE(countSteps(m_dm.get(), a), 0);
    QCOMPARE(countSteps(m_dm.get(), b), 1);
    QCOMPARE(nc->recordCount(), 1);
    QCOMPARE(nc->currentKey(), b);
    // The detail follows the new current row.
    QCOMPARE(m_dm->tblEtapeNc->recordCount(), 1);
}

void TestRegistre::deleteIsAtomic()
{
    const qint64 a = insertNc(m_dm.get(), 1, QDate(2024, 1, 1));
    for (int i = 0; i < 3; ++i)
        insertStep(m_dm.get(), a);
    // The second statement fails: the steps must come back.
    exec(m_dm.get(),
         QStringLiteral("create trigger refuse before delete on NonConformite "
                        "begin select raise(abort, 'refus'); end"));
    DataTable *nc = m_dm->tblNonConformite;
    nc->refresh();
    QString error;
    // The trigger's own message must reach the caller through the optional error argument.
    QVERIFY(!SupprimeNonConformite(nc, &error));
    QVERIFY(error.contains("refus"));
    // raise(abort) undoes only the statement that hit the trigger. The steps were deleted by an
    // earlier one, so finding all 3 again proves that both run in one transaction that is rolled
    // back.
    QCOMPARE(countSteps(m_dm.get(), a), 3);
    QCOMPARE(nc->recordCount(), 1);
}

void TestRegistre::deleteKeepsPosition()
{
    // Number, date and creation order rise together, so the neighbours expected below are the same
    // whichever of them sorts the table in ascending order.
    for (int n : {1, 2, 3})
        insertNc(m_dm.get(), n, QDate(2024, 1, n));
    DataTable *nc = m_dm->tblNonConformite;
    nc->refresh();
    // Row 1 holds number 2. Once it is deleted, row 1 holds 3; deleting that last row moves the
    // cursor back to number 1; deleting this one leaves no row and position -1.
    nc->setCurrentRow(1);
    QVERIFY(SupprimeNonConformite(nc));
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(3));
    QVERIFY(SupprimeNonConformite(nc));
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(1));
    QVERIFY(SupprimeNonConformite(nc));
    QCOMPARE(nc->recordCount(), 0);
    QCOMPARE(nc->currentRow(), -1);
    // With no current row there is nothing to delete, and the function answers false.
    QVERIFY(!SupprimeNonConformite(nc));
}

void TestRegistre::renumberInCreationOrder()
{
    // Entered in this order, dated 10, 2 and 5 March, numbered with gaps.
    insertNc(m_dm.get(), 7, QDate(2024, 3, 10));
    insertNc(m_dm.get(), 3, QDate(2024, 3, 2));
    insertNc(m_dm.get(), 9, QDate(2024, 3, 5));
    DataTable *nc = m_dm->tblNonConformite;
    nc->refresh();
    // Starts from the last row so that finding the cursor on row 0 afterwards shows that the
    // renumbering moved it.
    nc->last();
    QVERIFY(RenumeroteNonConformites(nc));
    // Only creation order gives this result. Ranked by date the three rows would read 3, 1, 2, and
    // ranked by their former numbers 7, 3, 9 they would read 2, 1, 3.
    QCOMPARE(numbersInCreationOrder(m_dm.get()), (QList<int> {1, 2, 3}));
    QCOMPARE(nc->orderBy(), QStringLiteral("NC_COMPTEUR"));
    QCOMPARE(nc->currentRow(), 0);
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(1));
    QCOMPARE(nc->value("NC_DATE").toDate(), QDate(2024, 3, 10));
    QCOMPARE(nc->valueAt(2, "NC_NUMERO").toInt(), 3);
    // A second renumbering (already ordered by NC_COMPTEUR) reads fresh values.
    exec(m_dm.get(), "update NonConformite set NC_NUMERO = NC_NUMERO + 10");
    QVERIFY(RenumeroteNonConformites(nc));
    QCOMPARE(nc->valueAt(1, "NC_NUMERO").toInt(), 2);
}

void TestRegistre::renumberIsAtomic()
{
    insertNc(m_dm.get(), 5, QDate(2024, 3, 10));
    insertNc(m_dm.get(), 8, QDate(2024, 3, 2));
    const qint64 last = insertNc(m_dm.get(), 9, QDate(2024, 3, 5));
    // Refuses only the row entered last, so the rows numbered 5 and 8 may already have become 1
    // and 2 when the failure comes.
    exec(m_dm.get(),
         QStringLiteral("create trigger refuse before update of NC_NUMERO on "
                        "NonConformite when old.NC_COMPTEUR = %1 "
                        "begin select raise(abort, 'refus'); end")
             .arg(last));
    QVERIFY(!RenumeroteNonConformites(m_dm->tblNonConformite));
    // Read from the database: a register renumbered in part would show 1 or 2 here.
    QCOMPARE(numbersInCreationOrder(m_dm.get()), (QList<int> {5, 8, 9}));
}

void TestRegistre::renumberLargeRegister()
{
    // 100 000 rows in reverse number order: renumbering stays one statement.
    exec(m_dm.get(),
         "with recursive n(i) as (select 1 union all select i + 1 from n "
         "where i < 100000) insert into NonConformite (NC_NUMERO, NC_DATE) "
         "select 200000 - i * 2, '2024-01-01' from n");
    // The insertion gave 199998 to the first row and 0 to the last, all even and all different, so
    // the numbers run exactly against creation order.
    DataTable *nc = m_dm->tblNonConformite;
    nc->refresh();
    QCOMPARE(nc->recordCount(), 100000);
    QVERIFY(RenumeroteNonConformites(nc));
    QSqlQuery q(qdb(m_dm.get()));
    // Counts the rows whose number differs from their rank in creation order. Zero covers all the
    // rows in one query, without walking through them.
    q.exec("select count(*) from (select NC_NUMERO, row_number() over (order by NC_COMPTEUR) "
           "as r from NonConformite) where NC_NUMERO <> r");
    q.next();
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(1));
    // The highest number is now 100000, the number of rows, hence 100001 for the next one.
    QCOMPARE(NumeroNcSuivant(qdb(m_dm.get())), 100001);
}

void TestRegistre::searchNumber()
{
    for (int n : {3, 1, 12, 20})
        insertNc(m_dm.get(), n, QDate(2024, 1, 1));
    DataTable *nc = m_dm->tblNonConformite;
    // Sorts by something else first, so that the order checked after the search can only come from
    // the search.
    nc->setOrderBy("NC_COMPTEUR");
    nc->first();
    QVERIFY(RechercheNumero(nc, "1"));
    QCOMPARE(nc->orderBy(), QStringLiteral("NC_NUMERO"));
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(1));
    QVERIFY(RechercheNumero(nc, "12"));
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(12));
    // 1 then 2 typed into "1": 12 missing keeps the row found for 1.
    QVERIFY(RechercheNumero(nc, "1"));
    QVERIFY(!RechercheNumero(nc, "13"));
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(1));
    // Text that is empty or not wholly a number is refused and the cursor stays put: "1a" is not
    // read as 1.
    QVERIFY(!RechercheNumero(nc, ""));
    QVERIFY(!RechercheNumero(nc, "1a"));
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(1));
}

// The search compares the start of the value and ignores case. The typed text is never a pattern,
// so quotes and SQL wildcards stand for themselves.
void TestRegistre::searchOrdonnancier_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // empty: no match, cursor unchanged
    QTest::newRow("lower case finds upper case") << "ab"
                                                 << "AB-2014";
    // Three values start with this letter in either case. By character code the apostrophe (39)
    // comes before B (66) and capitals before small letters, so A'B-7 precedes AB-2014 and a%b.
    QTest::newRow("upper case finds first in order") << "A"
                                                     << "A'B-7";
    QTest::newRow("quote taken literally") << "a'b"
                                           << "A'B-7";
    QTest::newRow("percent taken literally") << "a%"
                                             << "a%b";
    // As a wildcard it would match every row. Taken literally it matches none, because a%b holds
    // the sign but does not start with it.
    QTest::newRow("lone percent matches no wildcard") << "%"
                                                      << "";
    // The value xy-1 is there to be caught if the underscore were to stand for any character.
    QTest::newRow("underscore taken literally") << "x_"
                                                << "";
    QTest::newRow("no match") << "qq"
                              << "";
}

void TestRegistre::searchOrdonnancier()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    insertNc(m_dm.get(), 1, QDate(2024, 1, 1), "ZZZ-1");
    insertNc(m_dm.get(), 2, QDate(2024, 1, 1), "AB-2014");
    insertNc(m_dm.get(), 3, QDate(2024, 1, 1), "A'B-7");
    insertNc(m_dm.get(), 4, QDate(2024, 1, 1), "b-1");
    insertNc(m_dm.get(), 5, QDate(2024, 1, 1), "a%b");
    insertNc(m_dm.get(), 6, QDate(2024, 1, 1), "xy-1");
    DataTable *nc = m_dm->tblNonConformite;
    nc->refresh();
    // Starts on ZZZ-1, which none of the typed texts can match, so still being there afterwards
    // means that the search did not move.
    nc->first(); // number 1
    const bool found = RechercheOrdonnancier(nc, typed);
    // The order changes even when nothing is found. On a miss the cursor must therefore follow the
    // row ZZZ-1 to its new position, not keep its former index.
    QCOMPARE(nc->orderBy(), QStringLiteral("NC_ORDONNANCIER"));
    QCOMPARE(found, !expected.isEmpty());
    QCOMPARE(nc->text("NC_ORDONNANCIER"), expected.isEmpty() ? QStringLiteral("ZZZ-1") : expected);
}

// A comma and a point both separate decimals, halves round away from zero, and the result is held
// between -32768 and 32767. Text that is empty or not a number counts as 0 instead of being an
// error.
void TestRegistre::gravity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("whole") << "4" << 4;
    QTest::newRow("fraction down") << "2,4" << 2;
    QTest::newRow("half up") << "2,5" << 3;
    QTest::newRow("half negative away from zero") << "-2,5" << -3;
    QTest::newRow("point as separator") << "7.6" << 8;
    QTest::newRow("above 16 bits") << "40000" << 32767;
    QTest::newRow("below 16 bits") << "-40000" << -32768;
    QTest::newRow("rounded into the top") << "32767,4" << 32767;
    QTest::newRow("not a number") << "abc" << 0;
}

void TestRegistre::gravity()
{
    QFETCH(QString, typed);
    QFETCH(int, expected);
    QCOMPARE(Gravite(typed), expected);
}

// The second argument of EcritEtape() chooses between adding a step (true) and rewriting the
// current one (false). The test follows a single step through successive writes, so each block
// depends on what the one before it left stored.
void TestRegistre::stepWrite()
{
    const qint64 a = insertNc(m_dm.get(), 1, QDate(2024, 1, 1));
    DataTable *nc = m_dm->tblNonConformite;
    nc->refresh();
    DataTable *steps = m_dm->tblEtapeNc;

    // A new step with nothing chosen: zeros, no decision.
    QVERIFY(EcritEtape(steps, true, SaisieEtape {}));
    QCOMPARE(steps->recordCount(), 1);
    // The entry does not say which non-conformity it belongs to: the link comes from the current
    // row of the register.
    QCOMPARE(steps->value("EN_NC").toLongLong(), a);
    for (const char *f : {"EN_ETAPE", "EN_POINT", "EN_DESCRIPTION", "EN_GR_PATIENT",
                          "EN_GR_PERSONNEL", "EN_GR_PROCESS"}) {
        QVERIFY2(!steps->isNull(f), f);
        QCOMPARE(steps->integer(f), qint64(0));
    }
    // In the entry a decision of 0 means none chosen. It is left null here, unlike the other
    // fields, which are stored as 0.
    QVERIFY(steps->isNull("EN_DECISION"));
    QCOMPARE(steps->text("EN_ETAPE_LK"), QString());

    // Modify: "Autre" description with its text, a decision, gravities.
    SaisieEtape s;
    s.etape = 1;
    s.point = 2;
    s.description = 3;
    s.descriptionNom = "Autre";
    s.descriptionAutre = "Flacon fêlé";
    s.decision = 4;
    s.patient = "2,5";
    s.personnel = "1";
    s.process = "";
    QVERIFY(EcritEtape(steps, false, s));
    QCOMPARE(steps->recordCount(), 1);
    QCOMPARE(steps->text("EN_DESCRIPTION_AUTRE"), QStringLiteral("Flacon fêlé"));
    QCOMPARE(steps->integer("EN_DECISION"), qint64(4));
    // Gravities are typed as text and follow the same rounding as Gravite(): "2,5" becomes 3 and
    // an empty box becomes 0.
    QCOMPARE(steps->integer("EN_GR_PATIENT"), qint64(3));
    QCOMPARE(steps->integer("EN_GR_PROCESS"), qint64(0));

    // Decision cleared: the former one stays. A description other than
    // "Autre" empties the companion text even when the box still holds it.
    s.decision = 0;
    s.descriptionNom = "Protocole erroné";
    QVERIFY(EcritEtape(steps, false, s));
    QCOMPARE(steps->integer("EN_DECISION"), qint64(4));
    // Null, not an empty string, although s.descriptionAutre still holds the text of the former
    // write.
    QVERIFY(steps->isNull("EN_DESCRIPTION_AUTRE"));

    // No description chosen: the companion text is left alone.
    QSqlQuery q(qdb(m_dm.get()));
    q.exec("update Etape_NonConformite set EN_DESCRIPTION_AUTRE = 'gardé'");
    // The text was written past the table, which still holds the null it loaded. The refresh is
    // needed for the next write to start from the stored text.
    steps->refresh();
    s.description = 0;
    s.descriptionNom.clear();
    QVERIFY(EcritEtape(steps, false, s));
    QCOMPARE(steps->integer("EN_DESCRIPTION"), qint64(0));
    QCOMPARE(steps->text("EN_DESCRIPTION_AUTRE"), QStringLiteral("gardé"));

    // Modify without a current step.
    QVERIFY(steps->remove());
    QCOMPARE(steps->recordCount(), 0);
    // With no current step a modification is refused, and it must not turn into an addition.
    QVERIFY(!EcritEtape(steps, false, s));
    QCOMPARE(steps->recordCount(), 0);
}

// The rate is a percentage rounded to three decimals. 7 / 1500 * 100 = 0.4667 gives 0.467, and 1 /
// 1600 * 100 = 0.0625, half way between two results, goes up to 0.063.
void TestRegistre::periodRates_data()
{
    QTest::addColumn<int>("nbNc");
    QTest::addColumn<int>("nbPrep");
    QTest::addColumn<double>("rate");
    QTest::newRow("7 over 1500") << 7 << 1500 << 0.467;
    QTest::newRow("1 over 1600, half away from zero") << 1 << 1600 << 0.063;
    QTest::newRow("1 over 8") << 1 << 8 << 12.5;
    QTest::newRow("none") << 0 << 100 << 0.0;
}

void TestRegistre::periodRates()
{
    QFETCH(int, nbNc);
    QFETCH(int, nbPrep);
    QFETCH(double, rate);
    // Inside March, both bounds included; one outside on each side.
    insertNc(m_dm.get(), 100, QDate(2024, 2, 29));
    insertNc(m_dm.get(), 101, QDate(2024, 4, 1));
    // The first row falls on the opening day and the others on the closing day, so 7 means one on
    // 1 March and six on 31 March. Leaving out either bound would change the count.
    for (int i = 0; i < nbNc; ++i)
        insertNc(m_dm.get(), i + 1, i == 0 ? QDate(2024, 3, 1) : QDate(2024, 3, 31));
    exec(m_dm.get(),
         QStringLiteral("insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, "
                        "PE_TERMINEE) values ('2024-03-01', '2024-03-31', %1, 0)")
             .arg(nbPrep));
    DataTable *p = m_dm->tblPeriodeQualite;
    p->refresh();
    CalculePeriodes(p);
    QCOMPARE(p->integer("PE_NB_NC"), qint64(nbNc));
    QCOMPARE(p->number("PE_PCT_NC"), rate);
    // Compares the texts as displayed. The cast keeps the division in floating point: in integers
    // 7 / 1500 would be 0.
    QCOMPARE(formatDecimal3(p->number("PE_PCT_NC")),
             formatDecimal3(Arrondi(3, double(nbNc) / nbPrep * 100)));
}

void TestRegistre::periodKeepsFormerValues()
{
    insertNc(m_dm.get(), 1, QDate(2024, 3, 5));
    exec(m_dm.get(),
         "insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC, PE_PCT_NC, "
         "PE_TERMINEE) values "
         "(null, '2024-03-31', 50, 4, 8, 0)," // no start: count kept
         "('2024-03-01', '2024-03-31', 0, 9, 1.5, 0)," // 0 preparations: rate kept
         "('2024-03-01', null, 10, null, null, 0)," // no count at all: no rate
         "('2024-03-31', '2024-03-01', 10, 3, 30, 0)"); // reversed dates: 0
    DataTable *p = m_dm->tblPeriodeQualite;
    p->refresh();
    CalculePeriodes(p);
    // The calculation walks through the periods and leaves the cursor on the last one.
    QCOMPARE(p->currentRow(), 3);
    QCOMPARE(p->valueAt(0, "PE_NB_NC").toInt(), 4);
    QCOMPARE(p->valueAt(0, "PE_PCT_NC").toDouble(), 8.0);
    // The dates are complete, so the former 9 is replaced by the one row of 5 March. The rate
    // cannot be worked out over 0 preparations and stays at 1.5.
    QCOMPARE(p->valueAt(1, "PE_NB_NC").toInt(), 1);
    QCOMPARE(p->valueAt(1, "PE_PCT_NC").toDouble(), 1.5);
    QVERIFY(p->valueAt(2, "PE_NB_NC").isNull());
    QVERIFY(p->valueAt(2, "PE_PCT_NC").isNull());
    // Reversed dates hold no day, which counts as a real result of 0: the former 3 and 30 are
    // overwritten, unlike those of a period lacking a date.
    QCOMPARE(p->valueAt(3, "PE_NB_NC").toInt(), 0);
    QCOMPARE(p->valueAt(3, "PE_PCT_NC").toDouble(), 0.0);
}

void TestRegistre::finishedPeriodNotRecomputed()
{
    exec(m_dm.get(),
         "insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC, PE_PCT_NC, "
         "PE_TERMINEE) values ('2024-03-01', '2024-03-31', 100, 2, 2, 1)");
    insertNc(m_dm.get(), 1, QDate(2024, 3, 5));
    DataTable *p = m_dm->tblPeriodeQualite;
    p->refresh();
    CalculePeriodes(p);
    // One row falls in March, so a new calculation would have given 1. The stored 2 shows that a
    // finished period is passed over.
    QCOMPARE(p->integer("PE_NB_NC"), qint64(2));
    // Editing its dates recomputes that row, finished or not.
    p->setValue("PE_FIN", QDate(2024, 3, 30));
    // Works on the current row alone and ignores the finished flag: 1 over 100 preparations gives
    // 1 %, and the period remains finished.
    QVERIFY(CalculePeriode(p));
    QCOMPARE(p->integer("PE_NB_NC"), qint64(1));
    QCOMPARE(p->number("PE_PCT_NC"), 1.0);
    QVERIFY(p->boolean("PE_TERMINEE"));
}

void TestRegistre::addAndFinishPeriods()
{
    DataTable *p = m_dm->tblPeriodeQualite;
    QVERIFY(AjoutePeriode(p, QDate::currentDate()));
    QVERIFY(AjoutePeriode(p, QDate::currentDate()));
    QCOMPARE(p->recordCount(), 2);
    QCOMPARE(p->value("PE_DEBUT").toDate(), QDate::currentDate());
    // A new period stores an explicit false, not a null.
    QVERIFY(!p->isNull("PE_TERMINEE"));
    QVERIFY(!p->boolean("PE_TERMINEE"));
    p->first();
    p->setValue("PE_NB_PREP", 10); // pending edit is stored first
    QVERIFY(TermineToutesPeriodes(p));
    // The cursor was on row 0 before the call and ends on the last row.
    QCOMPARE(p->currentRow(), 1);
    QVERIFY(p->valueAt(0, "PE_TERMINEE").toBool());
    QVERIFY(p->valueAt(1, "PE_TERMINEE").toBool());
    QCOMPARE(p->valueAt(0, "PE_NB_PREP").toInt(), 10);
}

void TestRegistre::periodDetailList()
{
    exec(m_dm.get(), "insert into Utilisateur (UT_NOM) values ('Testeur')");
    QSqlQuery q(qdb(m_dm.get()));
    // The data may already hold users, so the newest key is taken instead of assuming 1.
    q.exec("select max(UT_COMPTEUR) from Utilisateur");
    q.next();
    const qint64 user = q.value(0).toLongLong();
    // Entered in the reverse of the order expected in the list, with one row on each bound and a
    // third on the day after the end.
    insertNc(m_dm.get(), 2, QDate(2024, 3, 31), "B");
    insertNc(m_dm.get(), 1, QDate(2024, 3, 1), "A");
    insertNc(m_dm.get(), 3, QDate(2024, 4, 1), "C");
    exec(m_dm.get(), QStringLiteral("update NonConformite set NC_SAISI_PAR = %1").arg(user));
    NcPeriodeModel model;
    // Watches the model from here on and checks that its signals, row counts and indexes agree
    // each time charge() replaces the content.
    QAbstractItemModelTester tester(&model);
    model.charge(qdb(m_dm.get()), QDate(2024, 3, 1), QDate(2024, 3, 31));
    QCOMPARE(model.total(), 2);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.numeroAt(0), qint64(1));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("01/03/2024"));
    QCOMPARE(model.data(model.index(1, 4)).toString(), QStringLiteral("Testeur"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("N° Ordonnancier"));
    // Without an end date the list is emptied: the two rows loaded before must not remain.
    model.charge(qdb(m_dm.get()), QDate(2024, 3, 1), QVariant());
    QCOMPARE(model.total(), 0);
    QCOMPARE(model.rowCount(), 0);
}

void TestRegistre::cliPeriodsJson()
{
    insertNc(m_dm.get(), 1, QDate(2024, 3, 1));
    exec(m_dm.get(),
         "insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC, PE_PCT_NC, "
         "PE_TERMINEE) values ('2024-03-01', '2024-03-31', 1600, null, null, 0),"
         "(null, null, null, null, null, 0),"
         "('2024-03-01', '2024-03-31', 10, 5, 50, 1)");
    m_dm.reset(); // the command opens the files itself
    QProcess cli;
    cli.start(QDir(test::programDir()).filePath("olmu-cli"),
              {"--data", m_dir->path(), "periods", "--json"});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(cli.readAllStandardOutput(), &err);
    QCOMPARE(err.error, QJsonParseError::NoError);
    const QJsonArray a = doc.array();
    QCOMPARE(a.size(), 3);
    const QJsonObject first = a.at(0).toObject();
    QCOMPARE(first.value("debut").toString(), QStringLiteral("2024-03-01"));
    QCOMPARE(first.value("fin").toString(), QStringLiteral("2024-03-31"));
    QCOMPARE(first.value("nb_prep").toInt(), 1600);
    // The file holds null for this count, so the 1 is worked out by the command itself before it
    // prints.
    QCOMPARE(first.value("nb_nc").toInt(), 1);
    QCOMPARE(first.value("pct_nc").toDouble(), 0.063);
    QCOMPARE(first.value("terminee").toBool(), false);
    const QJsonObject empty = a.at(1).toObject();
    // isNull() is false for a key that is absent, so this asks for the five keys to be present
    // with a JSON null, not omitted or replaced by 0.
    for (const char *k : {"debut", "fin", "nb_prep", "nb_nc", "pct_nc"})
        QVERIFY2(empty.value(k).isNull(), k);
    const QJsonObject finished = a.at(2).toObject();
    QCOMPARE(finished.value("nb_nc").toInt(), 5); // not recomputed
    QCOMPARE(finished.value("terminee").toBool(), true);

    QProcess text;
    // The same data without --json gives a table for reading, with French headings, a decimal
    // comma and spaced thousands.
    text.start(QDir(test::programDir()).filePath("olmu-cli"), {"--data", m_dir->path(), "periods"});
    QVERIFY(text.waitForFinished(60000));
    QCOMPARE(text.exitCode(), 0);
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(out.contains("Date de début"), qPrintable(out));
    QVERIFY2(out.contains("0,063"), qPrintable(out));
    QVERIFY2(out.contains("1 600"), qPrintable(out));

    QProcess bad;
    bad.start(QDir(test::programDir()).filePath("olmu-cli"),
              {"--data", m_dir->path(), "periods", "--xml"});
    QVERIFY(bad.waitForFinished(60000));
    // An unknown option must be reported by the exit code, not ignored.
    QVERIFY(bad.exitCode() != 0);
}

QTEST_GUILESS_MAIN(TestRegistre)
#include "tst_registre.moc"
