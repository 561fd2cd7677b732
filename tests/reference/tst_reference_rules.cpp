// Rules of the reference lists on copies of the delivered files: deletion
// checks, delete-all, adds and pasted text.
#include "reference/ReferenceRules.h"
#include "storage/Datas_dmd.h"
#include "support/TestSupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace olmu;

// Lets the two enumerations travel through QVariant, as the data columns and QFETCH require. The
// macro must stand outside any namespace, hence the qualified names.
Q_DECLARE_METATYPE(olmu::ListeReference)
Q_DECLARE_METATYPE(olmu::ToutSupprimer)

namespace {

// Expected for stages and points found in a step. The other uses in a non-conformity have the text
// below, so the two are not interchangeable in the rows.
const QString UtiliseQualite = QStringLiteral("Vous ne pouvez supprimer cet élément, il est "
                                              "utilisé dans la saisie des coûts de la qualité !");
const QString UtiliseNc = QStringLiteral(
    "Vous ne pouvez supprimer cet élément, il est utilisé dans la saisie des non conformités !");

// Runs statements one by one and stops at the first that fails, leaving the earlier ones in
// effect. The split is made at each semicolon, so a script must not have one inside a quoted text.
// An empty script succeeds, which the rows without setup rely on.
bool run(const QSqlDatabase &db, const QString &script)
{
    for (const QString &statement : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops empty pieces but not those made of blanks, such as the end of a
        // script after its last semicolon.
        if (statement.trimmed().isEmpty())
            continue;
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// Returns -1 when the query fails or gives no row. A count cannot be negative, so a broken query
// is not mistaken for an empty table.
qint64 scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// The marker keeps a missing row apart from a row whose text is empty or NULL, which would both
// read as an empty string.
QString text(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<no row>");
    return q.value(0).toString();
}

// A non-conformity with one step naming stage 1, point 1, description 1 and
// decision 4; the non-conformity names service 2 and drug 3.
const char *UsedSteps
    = "INSERT INTO NonConformite (NC_COMPTEUR, NC_NUMERO, NC_SERVICE, NC_MOLECULE) VALUES (1, 1, "
      "2, 3);"
      "INSERT INTO Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, EN_DESCRIPTION, EN_DECISION) "
      "VALUES (1, 1, 1, 1, 4)";

} // namespace

// Tests call the rules directly, without a form. init() opens a new copy of the delivered files
// before each test and each data row, so a deletion or a dropped table has no effect on the next
// one. The fixed counts and keys below are those of the delivered lists.
class TestReferenceRules : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusal_data();
    void refusal();
    void countThatFailsRefuses();
    void questions_data();
    void questions();

    void deleteAllStagesKeepsSteps();
    void deleteAllRefusedWhenInUse_data();
    void deleteAllRefusedWhenInUse();
    void deleteAllRollsBackOnFailure();
    void deleteAllDecisionsAndServices();

    void itemAddedNotAdmin();
    void childAddNeedsParent();
    void pastedText_data();
    void pastedText();
    void cutToWidth_data();
    void cutToWidth();
    void pastedPoint_data();
    void pastedPoint();
    void pastedDescriptionCutToItsWidth();

    void decisionListByName();

private:
    // Declared before the database so that it is destroyed after it, the same order as in
    // cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TdmdDatas> m_dm;
};

void TestReferenceRules::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dm = test::openDeliveredCopy(m_dir->path());
    QVERIFY(m_dm);
}

void TestReferenceRules::cleanup()
{
    // Closes the files before their folder is removed.
    m_dm.reset();
    m_dir.reset();
}

void TestReferenceRules::refusal_data()
{
    // "qualitySetup" is SQL run before the check, empty if the delivered data is enough.
    // "expected" is the exact refusal, and an empty string means that the deletion is allowed.
    QTest::addColumn<ListeReference>("liste");
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("qualitySetup");
    QTest::addColumn<QString>("expected");

    const QString used = QString::fromLatin1(UsedSteps);
    // Refused.
    QTest::newRow("stage used in a step and with points: use comes first")
        << ListeReference::Etape << qint64(1) << used << UtiliseQualite;
    // Same stage 1 as in the row above, without the step that uses it. Only then does the message
    // about its points appear, so the two rows together fix the order of the checks.
    QTest::newRow("stage with points, never used")
        << ListeReference::Etape << qint64(1) << QString()
        << QStringLiteral("Cet élément contient des points, veuillez d'abord les supprimer !");
    QTest::newRow("point used in a step")
        << ListeReference::Point << qint64(1) << used << UtiliseQualite;
    // Point 1 follows the same pattern: its descriptions are mentioned only when no step uses it.
    QTest::newRow("point with descriptions, never used")
        << ListeReference::Point << qint64(1) << QString()
        << QStringLiteral(
               "Cet élément contient des descriptions, veuillez d'abord les supprimer !");
    QTest::newRow("description used in a step")
        << ListeReference::Description << qint64(1) << used << UtiliseNc;
    // Key 4 is the decision named by the step in UsedSteps.
    QTest::newRow("decision used in a step")
        << ListeReference::Decision << qint64(4) << used << UtiliseNc;
    QTest::newRow("service of a non-conformity")
        << ListeReference::Service << qint64(2) << used << UtiliseNc;
    QTest::newRow("drug of a non-conformity")
        << ListeReference::Molecule << qint64(3) << used << UtiliseNc;
    // An item chosen in any of the coded findings of a non-conformity.
    for (const char *column :
         {"NC_EQ_ACIDE", "NC_EQ_AUTOMATE", "NC_EQ_MAINTENANCE", "NC_EQ_STERILITE", "NC_HO_FLUX",
          "NC_HO_MAINTENANCE", "NC_EN_ZAC", "NC_EN_MAINTENANCE", "NC_EN_ELIMINATION"})
        QTest::newRow(qPrintable(QStringLiteral("item chosen in %1").arg(column)))
            << ListeReference::Element << qint64(7)
            << QStringLiteral("INSERT INTO NonConformite (NC_NUMERO, %1) VALUES (5, 7)").arg(column)
            << UtiliseNc;
    // No setup: category 3 already has items in the delivered files.
    QTest::newRow("category with items")
        << ListeReference::Categorie << qint64(3) << QString()
        << QStringLiteral("Cette catégorie comporte un ou plusieurs éléments, veuillez d'abord "
                          "les supprimer !");
    // Type 8 is already selected for a staff line in the delivered data, while type 1, in the
    // allowed rows, is not.
    QTest::newRow("prevention type selected for a staff line")
        << ListeReference::TypePrevention << qint64(8) << QString()
        << QStringLiteral("Vous ne pouvez supprimer cet élément, il est utilisé dans la saisie "
                          "des coûts de prévention !");

    // Allowed.
    QTest::newRow("decision only the standard of descriptions")
        << ListeReference::Decision << qint64(1) << QString() << QString();
    // UsedSteps names service 2. Service 1 stays free, which shows that the key is compared and
    // not merely the presence of a non-conformity.
    QTest::newRow("service of another non-conformity")
        << ListeReference::Service << qint64(1) << used << QString();
    // Key 50 is added for this row, so the stage has neither points nor steps.
    QTest::newRow("stage without points, never used")
        << ListeReference::Etape << qint64(50)
        << QStringLiteral("INSERT INTO Etape (ET_COMPTEUR, ET_NOM) VALUES (50, 'Nouvelle')")
        << QString();
    // The new point has a parent stage, 1, but that does not hinder its deletion: only its
    // descriptions or its use would.
    QTest::newRow("point without descriptions, never used")
        << ListeReference::Point << qint64(60)
        << QStringLiteral("INSERT INTO Point (PO_COMPTEUR, PO_NOM, PO_ETAPE) VALUES (60, 'P', 1)")
        << QString();
    QTest::newRow("category without items")
        << ListeReference::Categorie << qint64(9)
        << QStringLiteral("INSERT INTO Categorie (CA_COMPTEUR, CA_NOM) VALUES (9, 'Vide')")
        << QString();
    // The non-conformity of UsedSteps fills in none of the coded findings, so item 1 is free
    // although a record exists.
    QTest::newRow("item used nowhere is not counted")
        << ListeReference::Element << qint64(1) << used << QString();
    QTest::newRow("prevention type not selected")
        << ListeReference::TypePrevention << qint64(1) << QString() << QString();
    // For this list and the next one the rule returns an empty text without looking for uses.
    QTest::newRow("salary post of a calculation: no check")
        << ListeReference::Salaire << qint64(1) << QString() << QString();
    QTest::newRow("environment price: no check")
        << ListeReference::Environnement << qint64(1) << QString() << QString();
}

void TestReferenceRules::refusal()
{
    QFETCH(ListeReference, liste);
    QFETCH(qint64, key);
    QFETCH(QString, qualitySetup);
    QFETCH(QString, expected);
    QVERIFY(run(m_dm->dbQualite(), qualitySetup));
    // The rule only answers with a text; the deletion itself is not attempted here.
    QCOMPARE(RefusSuppression(m_dm.get(), liste, key), expected);
}

void TestReferenceRules::countThatFailsRefuses()
{
    // Without this table the use of a decision cannot be counted. A failed count must lead to a
    // refusal, because reading it as 0 would allow the deletion of something in use.
    QVERIFY(run(m_dm->dbQualite(), QStringLiteral("DROP TABLE Etape_NonConformite")));
    const QString refusal = RefusSuppression(m_dm.get(), ListeReference::Decision, 4);
    // The text after the prefix comes from the database driver, so only the beginning is compared,
    // and the whole is printed on failure.
    QVERIFY2(refusal.startsWith(QStringLiteral("Erreur de la base de données : ")),
             qPrintable(refusal));
}

void TestReferenceRules::questions_data()
{
    QTest::addColumn<ListeReference>("liste");
    QTest::addColumn<QString>("question");
    // The two texts differ by one letter, and each list has its own. Stage, point, salary,
    // environment and prevention type use the second, the six others the first. The comparison is
    // exact, so neither can be swapped for the other.
    const QString voulez = QStringLiteral("Voulez-vous réellement effacer l'enregistrement ?");
    const QString voullez = QStringLiteral("Voullez-vous réellement effacer l'enregistrement ?");
    QTest::newRow("category") << ListeReference::Categorie << voulez;
    QTest::newRow("item") << ListeReference::Element << voulez;
    QTest::newRow("stage") << ListeReference::Etape << voullez;
    QTest::newRow("point") << ListeReference::Point << voullez;
    QTest::newRow("description") << ListeReference::Description << voulez;
    QTest::newRow("decision") << ListeReference::Decision << voulez;
    QTest::newRow("service") << ListeReference::Service << voulez;
    QTest::newRow("drug") << ListeReference::Molecule << voulez;
    QTest::newRow("salary") << ListeReference::Salaire << voullez;
    QTest::newRow("environment") << ListeReference::Environnement << voullez;
    QTest::newRow("prevention type") << ListeReference::TypePrevention << voullez;
}

void TestReferenceRules::questions()
{
    QFETCH(ListeReference, liste);
    QFETCH(QString, question);
    QCOMPARE(QuestionSuppression(liste), question);
}

void TestReferenceRules::deleteAllStagesKeepsSteps()
{
    const QSqlDatabase db = m_dm->dbQualite();
    // A step whose stage, point and description no longer exist uses nothing.
    QVERIFY(run(db, QStringLiteral(
                        "INSERT INTO NonConformite (NC_COMPTEUR, NC_NUMERO) VALUES (1, 1);"
                        "INSERT INTO Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                        "EN_DESCRIPTION, EN_DECISION) VALUES (1, 900, 901, 902, 4)")));
    // The rows were inserted by SQL, which the open table objects do not notice until they are
    // refreshed.
    m_dm->tblNonConformite->refresh();
    m_dm->tblEtapeNc->refresh();
    // A pending edit of a stage does not stand in the way.
    m_dm->tblEtape->setValue(QStringLiteral("ET_NOM"), QStringLiteral("En cours"));

    // The keys 900, 901 and 902 have no row in their lists, so they do not count as a use and the
    // answer is empty.
    QCOMPARE(RefusSuppressionTout(m_dm.get(), ToutSupprimer::Etapes), QString());
    QString error;
    QVERIFY2(SupprimeToutesEtapes(m_dm.get(), &error), qPrintable(error));

    for (const char *table : {"Etape", "Point", "Description"})
        QCOMPARE(scalar(db, QStringLiteral("Select count(*) from ") + QLatin1String(table)), 0);
    // The steps keep their counters.
    QCOMPARE(scalar(db, QStringLiteral("Select EN_ETAPE from Etape_NonConformite")), 900);
    // The description counter is kept like that of the stage: deleting the lists does not rewrite
    // the steps.
    QCOMPARE(scalar(db, QStringLiteral("Select EN_DESCRIPTION from Etape_NonConformite")), 902);
    // The looked-up name is empty because stage 900 does not exist, even though its counter is
    // stored.
    QCOMPARE(m_dm->tblEtapeNc->text(QStringLiteral("EN_ETAPE_LK")), QString());
    // The five table objects are open again, on the empty lists.
    for (DataTable *t : {m_dm->tblListeDescription, m_dm->tblListePoint, m_dm->tblEtape,
                         m_dm->tblPoint, m_dm->tblDescription}) {
        // The deletion must leave the tables usable, not closed, for the form that displays them.
        QVERIFY2(t->isOpen(), qPrintable(t->tableName()));
        QCOMPARE(t->recordCount(), 0);
    }
    // Decisions are another list.
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Decision")), 7);
}

void TestReferenceRules::deleteAllRefusedWhenInUse_data()
{
    QTest::addColumn<ToutSupprimer>("liste");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");

    // Two non-conformities that share some items. Their steps name stages 1 and 2, point 1 twice,
    // description 1 and decision 4 twice; the services are 2 and 5. The zeros mean nothing chosen,
    // and decision 900 has no row, so neither is counted.
    const QString twoNc = QString::fromLatin1(UsedSteps)
        + QStringLiteral(";INSERT INTO NonConformite (NC_COMPTEUR, NC_NUMERO, NC_SERVICE) VALUES "
                         "(2, 2, 5);"
                         "INSERT INTO Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                         "EN_DESCRIPTION, EN_DECISION) VALUES (2, 2, 1, 0, 4);"
                         "INSERT INTO Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                         "EN_DESCRIPTION, EN_DECISION) VALUES (2, 0, 0, 0, 900)");
    // Distinct items are counted, not steps: stages 1 and 2 make 2, point 1 named twice makes 1,
    // description 1 makes 1, over 2 non-conformities.
    QTest::newRow("stages, points, descriptions")
        << ToutSupprimer::Etapes << twoNc
        << QStringLiteral("Vous ne pouvez pas tout supprimer : 2 étapes, 1 point et 1 "
                          "description sont utilisés dans la saisie de 2 non-conformités. "
                          "Rien n'a été supprimé.");
    // Kinds with a count of zero are left out of the sentence, and with a single item the verb,
    // the participle and "non-conformité" are in the singular.
    QTest::newRow("only a description")
        << ToutSupprimer::Etapes
        << QStringLiteral("INSERT INTO NonConformite (NC_COMPTEUR, NC_NUMERO) VALUES (1, 1);"
                          "INSERT INTO Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                          "EN_DESCRIPTION) VALUES (1, 0, 0, 3)")
        << QStringLiteral("Vous ne pouvez pas tout supprimer : 1 description est utilisée dans "
                          "la saisie de 1 non-conformité. Rien n'a été supprimé.");
    // Decision 4 is used by both records and counts once. Decision 900 would make it 2 if keys
    // without a row were included.
    QTest::newRow("decisions")
        << ToutSupprimer::Decisions << twoNc
        << QStringLiteral("Vous ne pouvez pas tout supprimer : 1 décision est utilisée dans la "
                          "saisie de 2 non-conformités. Rien n'a été supprimé.");
    // Services are read from the non-conformity itself, not from its steps: 2 in the first and 5
    // in the second.
    QTest::newRow("services")
        << ToutSupprimer::Services << twoNc
        << QStringLiteral("Vous ne pouvez pas tout supprimer : 2 services sont utilisés dans la "
                          "saisie de 2 non-conformités. Rien n'a été supprimé.");
}

void TestReferenceRules::deleteAllRefusedWhenInUse()
{
    QFETCH(ToutSupprimer, liste);
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    const QSqlDatabase db = m_dm->dbQualite();
    QVERIFY(run(db, setup));
    // The order matters: the count at index 3, Decision, is used again at the end.
    const QStringList tables = {QStringLiteral("Etape"), QStringLiteral("Point"),
                                QStringLiteral("Description"), QStringLiteral("Decision"),
                                QStringLiteral("Service")};
    QList<qint64> before;
    // Taken after the setup and before the attempt, so any difference comes from the attempt
    // alone.
    for (const QString &t : tables)
        before << scalar(db, QStringLiteral("Select count(*) from ") + t);

    QCOMPARE(RefusSuppressionTout(m_dm.get(), liste), expected);
    QString error;
    // The deletion makes the check again by itself and returns the same text as its error. A
    // caller that skips RefusSuppressionTout() is refused all the same.
    QVERIFY(!SupprimeTout(m_dm.get(), liste, &error));
    QCOMPARE(error, expected);
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(scalar(db, QStringLiteral("Select count(*) from ") + tables.at(i)), before.at(i));
    // A refusal must leave the tables open on their full lists.
    QVERIFY(m_dm->tblEtape->isOpen());
    QCOMPARE(m_dm->tblEtape->recordCount(), 11);
    QVERIFY(m_dm->tblDecision->isOpen());
    QCOMPARE(m_dm->tblDecision->recordCount(), int(before.at(3)));
}

void TestReferenceRules::deleteAllRollsBackOnFailure()
{
    const QSqlDatabase db = m_dm->dbQualite();
    // The last of the three deletes fails: the first two must be undone.
    test::refuseSuppressions(db, QStringLiteral("Etape"));
    const qint64 descriptions = scalar(db, QStringLiteral("Select count(*) from Description"));
    const qint64 points = scalar(db, QStringLiteral("Select count(*) from Point"));
    // With empty tables the comparison after the failure would be 0 with 0 and prove nothing about
    // the rollback.
    QVERIFY(descriptions > 0 && points > 0);

    QString error;
    QVERIFY(!SupprimeToutesEtapes(m_dm.get(), &error));
    QVERIFY(error.contains(QStringLiteral("refus")));
    // Back to the counts read before: the deletes that succeeded were undone with the one that
    // failed.
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Description")), descriptions);
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Point")), points);
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Etape")), 11);
    // The tables must be open again after a failure too, not just after a success.
    QVERIFY(m_dm->tblEtape->isOpen());
    QCOMPARE(m_dm->tblEtape->recordCount(), 11);
}

void TestReferenceRules::deleteAllDecisionsAndServices()
{
    const QSqlDatabase db = m_dm->dbQualite();
    // The standard decision of a description is not a use.
    QCOMPARE(scalar(db, QStringLiteral("Select DE_DECISION from Description where DE_COMPTEUR=1")),
             1);
    QVERIFY(SupprimeToutesDecisions(m_dm.get()));
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Decision")), 0);
    // The table object has been reloaded as well: it shows the empty list and not its former rows.
    QCOMPARE(m_dm->tblDecision->recordCount(), 0);
    QVERIFY(m_dm->tblDecision->isOpen());
    // The description still names decision 1, which no longer exists. Deleting the decisions does
    // not touch the descriptions.
    QCOMPARE(scalar(db, QStringLiteral("Select DE_DECISION from Description where DE_COMPTEUR=1")),
             1);

    QVERIFY(SupprimeTousServices(m_dm.get()));
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Service")), 0);
    // The stages are another list and keep their 11 rows.
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Etape")), 11);
}

void TestReferenceRules::itemAddedNotAdmin()
{
    // The current category becomes the parent of the new item, so it has to be chosen first.
    QVERIFY(m_dm->tblCategorie->locateKey(2));
    // The category's pending edit is posted before the item is added.
    m_dm->tblCategorie->setValue(QStringLiteral("CA_NOM"), QStringLiteral("Automates"));
    QVERIFY(AjouteElement(m_dm.get()));
    // Back in Browse, with the new name in the database: the edit was stored, not dropped.
    QCOMPARE(m_dm->tblCategorie->state(), DataTable::Browse);
    QCOMPARE(
        text(m_dm->dbQualite(), QStringLiteral("Select CA_NOM from Categorie where CA_COMPTEUR=2")),
        QStringLiteral("Automates"));
    DataTable *items = m_dm->tblParametre;
    // AjouteElement() leaves the item open for entry. Nothing is stored until the caller gives a
    // name and posts it.
    QCOMPARE(items->state(), DataTable::Insert);
    items->setValue(QStringLiteral("PA_NOM"), QStringLiteral("Écran tactile figé"));
    QVERIFY(items->post());
    QSqlQuery q(m_dm->dbQualite());
    QVERIFY(q.exec(QStringLiteral(
        "Select PA_CATEGORIE, PA_ADMIN from Parametres where PA_NOM='Écran tactile figé'")));
    QVERIFY(q.next());
    // Both values were set by the add, as the test gives only the name: the category is the
    // current one, 2, and the item is not marked as PA_ADMIN.
    QCOMPARE(q.value(0).toLongLong(), 2);
    QCOMPARE(q.value(1).toInt(), 0);
}

void TestReferenceRules::childAddNeedsParent()
{
    // With no stage left there is no current stage and no current point, so neither a point nor a
    // description has a parent to attach to.
    QVERIFY(SupprimeToutesEtapes(m_dm.get()));
    QVERIFY(!AjoutePoint(m_dm.get()));
    QVERIFY(!AjoutePointDepuisTexte(m_dm.get(), QStringLiteral("Orphelin")));
    QVERIFY(!AjouteDescription(m_dm.get()));
    // The refusal comes before the insertion starts; the table must not stay in Insert with a row
    // that belongs to nothing.
    QCOMPARE(m_dm->tblPoint->state(), DataTable::Browse);
    QCOMPARE(scalar(m_dm->dbQualite(), QStringLiteral("Select count(*) from Point")), 0);
}

void TestReferenceRules::pastedText_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leading spaces, trailing line break")
        << QStringLiteral("   Flacon fêlé\r\n") << QStringLiteral("Flacon fêlé");
    // Only the two ends are cleaned. The tab in front and the space and line break at the end go,
    // the line break in the middle remains.
    QTest::newRow("line break inside stays") << QStringLiteral("\tPremière ligne\nseconde ligne \n")
                                             << QStringLiteral("Première ligne\nseconde ligne");
    // Control characters and spaces are mixed here, so cleaning must go on through both kinds
    // until the first real character. Code 0x7f counts as one of them.
    QTest::newRow("control characters at both ends")
        << QStringLiteral("\x01\x1f Nom \x7f\x0b") << QStringLiteral("Nom");
    QTest::newRow("non-breaking space at the end")
        << QStringLiteral("Nom\u00a0") << QStringLiteral("Nom");
    // Nothing is left after cleaning, and the result is an empty string, as for an empty
    // clipboard.
    QTest::newRow("only blanks") << QStringLiteral(" \r\n\t ") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestReferenceRules::pastedText()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    QCOMPARE(NettoieTexteColle(clipboard), expected);
}

void TestReferenceRules::cutToWidth_data()
{
    // Lengths are in UTF-16 code units, as QString counts them.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shorter") << QStringLiteral("abc") << 5 << QStringLiteral("abc");
    QTest::newRow("exact") << QStringLiteral("abcde") << 5 << QStringLiteral("abcde");
    QTest::newRow("longer") << QStringLiteral("abcdefgh") << 5 << QStringLiteral("abcde");
    // Five characters of "abcd efgh" give "abcd " with a blank at the end, which is then removed.
    // The result can thus be shorter than the width.
    QTest::newRow("cut leaves a blank at the end")
        << QStringLiteral("abcd efgh") << 5 << QStringLiteral("abcd");
    // A width of 0 means no limit, so the text comes back whole and not empty.
    QTest::newRow("no width known")
        << QStringLiteral("abcdefgh") << 0 << QStringLiteral("abcdefgh");
    // The last character takes two code units, which makes six in all. A cut at 5 would leave half
    // of it, so the whole character is dropped and 4 units remain.
    QTest::newRow("character in two code units not split")
        << (QStringLiteral("abcd") + QString::fromUcs4(U"\U0001F489")) << 5
        << QStringLiteral("abcd");
}

void TestReferenceRules::cutToWidth()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(CoupeALaLargeur(text, width), expected);
}

void TestReferenceRules::pastedPoint_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("stored");
    QTest::newRow("trimmed") << QStringLiteral("  Seringue non purgée\r\n")
                             << QStringLiteral("Seringue non purgée");
    // An empty clipboard is not an error: the point is added with an empty name, unlike a missing
    // parent, which prevents the add.
    QTest::newRow("empty clipboard adds an empty point") << QString() << QString();
    // 120 characters, 20 more than the column holds.
    const QString longName = QString(120, QLatin1Char('x'));
    QTest::newRow("cut to the column's 100 characters") << longName << longName.left(100);
}

void TestReferenceRules::pastedPoint()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, stored);
    // Fixes the width that the long row depends on. If the column changes, this fails first and
    // explains the difference.
    QCOMPARE(LargeurColonne(m_dm->dbQualite(), QStringLiteral("Point"), QStringLiteral("PO_NOM")),
             100);
    QVERIFY(m_dm->tblEtape->locateKey(3));
    // A stage being renamed is posted first.
    m_dm->tblEtape->setValue(QStringLiteral("ET_NOM"), QStringLiteral("Panier"));
    // Counted with stage 3 current and before the add, for the comparison with one more row
    // afterwards.
    const int before = m_dm->tblPoint->recordCount();

    QVERIFY(AjoutePointDepuisTexte(m_dm.get(), clipboard));

    QCOMPARE(m_dm->tblEtape->state(), DataTable::Browse);
    // The point is already posted, so there is no entry left open here, in contrast to
    // AjouteElement().
    QCOMPARE(m_dm->tblPoint->state(), DataTable::Browse);
    QCOMPARE(m_dm->tblPoint->recordCount(), before + 1);
    // The new row stays current after the add, so its key can be read here and used to find it in
    // the database.
    const qint64 key = m_dm->tblPoint->currentKey();
    QVERIFY(key > 0);
    QSqlQuery q(m_dm->dbQualite());
    q.prepare(QStringLiteral("Select PO_NOM, PO_ETAPE from Point where PO_COMPTEUR=?"));
    q.addBindValue(key);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toString(), stored);
    // The parent is the stage that was current at the time of the add.
    QCOMPARE(q.value(1).toLongLong(), 3);
    QCOMPARE(
        text(m_dm->dbQualite(), QStringLiteral("Select ET_NOM from Etape where ET_COMPTEUR=3")),
        QStringLiteral("Panier"));
}

void TestReferenceRules::pastedDescriptionCutToItsWidth()
{
    QVERIFY(m_dm->tblEtape->locateKey(1));
    // Located after its stage, because the points available are those of the current stage. This
    // one becomes the parent of the description.
    QVERIFY(m_dm->tblPoint->locateKey(2));
    const QString longName = QStringLiteral("Description collée ") + QString(300, QLatin1Char('y'));
    // The text has 319 characters after the leading line break. Cleaning must come before the cut:
    // otherwise the line break would take one of the 200 places and the stored text would have 199
    // characters.
    QVERIFY(AjouteDescriptionDepuisTexte(m_dm.get(), QStringLiteral("\n") + longName));
    const qint64 key = m_dm->tblDescription->currentKey();
    QSqlQuery q(m_dm->dbQualite());
    q.prepare(QStringLiteral("Select DE_NOM, DE_POINT from Description where DE_COMPTEUR=?"));
    q.addBindValue(key);
    QVERIFY(q.exec() && q.next());
    // 200 is the width of this column, twice that of a point's name.
    QCOMPARE(q.value(0).toString(), longName.left(200));
    QCOMPARE(q.value(1).toLongLong(), 2);
}

void TestReferenceRules::decisionListByName()
{
    QVERIFY(run(
        m_dm->dbQualite(),
        QStringLiteral("INSERT INTO Decision (DE_COMPTEUR, DE_NOM) VALUES (8, NULL);"
                       "INSERT INTO Decision (DE_COMPTEUR, DE_NOM) VALUES (9, 'Avis médical')")));
    const CodedList list = ListeDecisions(m_dm->dbQualite());
    // Seven delivered decisions and two added make nine, less the one without a name.
    QCOMPARE(list.size(), 8);
    // Inserted last and with the highest key, yet first in the list: the order is by name and not
    // by key.
    QCOMPARE(list.entries().first().name, QStringLiteral("Avis médical"));
    QCOMPARE(list.nameOf(qint64(1)), QStringLiteral("Préparation détruite"));
    // The nameless decision is left out altogether, so its key is unknown to the list instead of
    // giving an empty name.
    QVERIFY(!list.knows(8));
}

// No widget is created in these tests, so an application without a graphical interface is enough
// and no display is needed.
QTEST_GUILESS_MAIN(TestReferenceRules)
#include "tst_reference_rules.moc"
