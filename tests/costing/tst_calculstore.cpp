// Duplication, deletion, posts, surface caption, password and selections.
#include "costing/CalculStore.h"
#include "costing/CostComputation.h"
#include "support/CostFixture.h"

#include <QtTest>

using namespace olmu;
using olmu::test::CostFixture;

namespace {

// A locked simulation with lines of every kind and a selection on each
// staff line; returns its number.
qint64 simulationComplete(CostFixture &f, const QString &passe)
{
    f.addPrix(QStringLiteral("eau"), 3.5);
    const qint64 poste = f.addPoste(QStringLiteral("Préparateur"), 40000, 35000, 38000);
    const qint64 t1 = f.addTypePrevention(QStringLiteral("Médecine du travail"));
    const qint64 t2 = f.addTypePrevention(QStringLiteral("Formation"));
    // Added first so that it takes number 1, which deleteRefusesTheRealCalculation relies on; type
    // C marks the establishment's own calculation, type S a simulation.
    f.addCalcul({{QStringLiteral("CA_TYPE"), QStringLiteral("C")},
                 {QStringLiteral("CA_TITRE"), QStringLiteral("Calcul de l'établissement")}});
    const qint64 id = f.addCalcul({{QStringLiteral("CA_TYPE"), QStringLiteral("S")},
                                   {QStringLiteral("CA_TITRE"), QStringLiteral("Source")},
                                   {QStringLiteral("CA_DESCRIPTIF"), QStringLiteral("Texte")},
                                   {QStringLiteral("CA_VEROUILLE"), 1},
                                   {QStringLiteral("CA_PASSE"), passe},
                                   {QStringLiteral("CA_GRILLE"), 0},
                                   {QStringLiteral("CA_PREP_ETA"), 6000},
                                   {QStringLiteral("CA_PREP_EXT"), 10},
                                   {QStringLiteral("CA_CTRL_ETA"), 20},
                                   {QStringLiteral("CA_CTRL_EXT"), 30},
                                   {QStringLiteral("CA_FT_SURFACE"), 50},
                                   {QStringLiteral("CA_FT_HYGIENE"), 1234.5}});
    f.addMateriel(id, QStringLiteral("I"), 100000, 2, 5, 5000, 6000, QStringLiteral("Iso"));
    f.addMateriel(id, QStringLiteral("L"), 10000, 1, 5, 500, 0, QStringLiteral("Logiciel"));
    const qint64 pe = f.addLigne(QStringLiteral("Personnel"), id, poste, 100, QStringLiteral("A"));
    const qint64 co = f.addLigne(QStringLiteral("Controle"), id, poste, 50, QStringLiteral("B"));
    const qint64 pr = f.addLigne(QStringLiteral("Prevention"), id, poste, 20, QStringLiteral("C"));
    // Four selections on three lines: one, one and two. With the two equipment rows, the three
    // staff lines and the calculation itself, lignesDe gives 1 + 2 + 3 + 4 = 10.
    f.addSelection(QStringLiteral("PersonnelDetail"), pe, t1, 5);
    f.addSelection(QStringLiteral("ControleDetail"), co, t2);
    f.addSelection(QStringLiteral("PreventionDetail"), pr, t1);
    f.addSelection(QStringLiteral("PreventionDetail"), pr, t2, 7.5);
    return id;
}

// Every row that belongs to a calculation, with its lines and selections.
int lignesDe(CostFixture &f, qint64 id)
{
    // The detail tables are reached through their parent line, not by a calculation number. A
    // detail whose parent is gone is therefore not counted here, which is why the deletion test
    // also counts the whole detail tables.
    return f.count(QStringLiteral("Calcul"), QStringLiteral("CA_COMPTEUR=?"), {id})
        + f.count(QStringLiteral("Materiel"), QStringLiteral("MA_CALCUL=?"), {id})
        + f.count(QStringLiteral("Personnel"), QStringLiteral("PE_CALCUL=?"), {id})
        + f.count(QStringLiteral("Controle"), QStringLiteral("CO_CALCUL=?"), {id})
        + f.count(QStringLiteral("Prevention"), QStringLiteral("PR_CALCUL=?"), {id})
        + f.count(QStringLiteral("PersonnelDetail"),
                  QStringLiteral("PN_PERSONNEL in (select PE_COMPTEUR from Personnel "
                                 "where PE_CALCUL=?)"),
                  {id})
        + f.count(QStringLiteral("ControleDetail"),
                  QStringLiteral("CD_CONTROLE in (select CO_COMPTEUR from Controle "
                                 "where CO_CALCUL=?)"),
                  {id})
        + f.count(QStringLiteral("PreventionDetail"),
                  QStringLiteral("PD_PREVENTION in (select PR_COMPTEUR from Prevention "
                                 "where PR_CALCUL=?)"),
                  {id});
}

} // namespace

// Exercises the storage functions of the costing; tests that need a database fill a fixture of
// their own, so none depends on another or on their order. The duplication and deletion tests
// share simulationComplete as the source and lignesDe as the measure of what exists; they count
// rows, read columns back and compute the cost of both calculations. The remaining tests cover the
// posts offered per kind of establishment, the surface caption, password checks and the saving of
// prevention selections.
class TestCalculStore : public QObject
{
    Q_OBJECT
private slots:
    void duplicateComputesTheSameCost();
    void duplicateCopiesEveryLineAndSelection();
    void duplicateOfUnknownCalculation();
    void deleteRemovesEverything();
    void deleteRefusesTheRealCalculation();
    void deleteStaffLineRemovesItsSelection_data();
    void deleteStaffLineRemovesItsSelection();
    void postsByKind_data();
    void postsByKind();
    void surfaceCaption();
    void password_data();
    void password();
    void passwordIsNeverStoredInClear();
    void selectionRoundTrip();
};

void TestCalculStore::duplicateComputesTheSameCost()
{
    CostFixture f;
    const qint64 source = simulationComplete(f, HashMotDePasse(QStringLiteral("secret")));
    QString error;
    // Success returns the new calculation's number, which must lie above the source's; failure
    // returns 0, as the test of an unknown number shows.
    const qint64 copie = DupliqueCalcul(f.db(), source, &error);
    QVERIFY2(copie > source, qPrintable(error));
    const auto a = CalculeResultats(f.db(), source);
    const auto b = CalculeResultats(f.db(), copie);
    QVERIFY(a && b);
    // Without this, two results of zero would compare equal and the test would prove little.
    QVERIFY(a->total > 0);
    QCOMPARE(b->total, a->total);
    // Compared one by one because errors in two components could cancel out in the total.
    for (Composante c : toutesComposantes())
        QCOMPARE(b->composante(c), a->composante(c));
    QCOMPARE(b->coutPreparation, a->coutPreparation);
    QCOMPARE(b->prevention.size(), 1);
    // The title is a fixed text, not built from the source's title, which is Source.
    QCOMPARE(b->titre, QStringLiteral("Simulation (Copie)"));
}

void TestCalculStore::duplicateCopiesEveryLineAndSelection()
{
    CostFixture f;
    const QString hash = HashMotDePasse(QStringLiteral("secret"));
    const qint64 source = simulationComplete(f, hash);
    const qint64 copie = DupliqueCalcul(f.db(), source);
    QVERIFY(copie > 0);
    QCOMPARE(lignesDe(f, copie), lignesDe(f, source));

    QSqlQuery q(f.db());
    q.prepare(QStringLiteral("SELECT CA_TYPE, CA_TITRE, CA_VEROUILLE, CA_PASSE, CA_DESCRIPTIF,"
                             " CA_PREP_EXT, CA_CTRL_EXT, CA_FT_HYGIENE FROM Calcul"
                             " WHERE CA_COMPTEUR=?"));
    q.addBindValue(copie);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("S"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Simulation (Copie)"));
    QCOMPARE(q.value(2).toInt(), 1);
    QCOMPARE(q.value(3).toString(), hash); // the copy opens with the same password
    QCOMPARE(q.value(4).toString(), QStringLiteral("Texte"));
    QCOMPARE(q.value(5).toInt(), 10);
    QCOMPARE(q.value(6).toInt(), 30);
    QCOMPARE(q.value(7).toDouble(), 1234.5);

    // New lines, same names; the selections follow the new lines.
    QCOMPARE(f.count(QStringLiteral("Materiel"), QStringLiteral("MA_CALCUL=? AND MA_NOM='Iso'"),
                     {copie}),
             1);
    // Only one source selection carries 7.5, so exactly one must turn up under the copy's own
    // line. Had the new row kept the source's PD_PREVENTION, the subquery would miss it and the
    // count would be 0.
    QCOMPARE(f.count(QStringLiteral("PreventionDetail"),
                     QStringLiteral("PD_PREVENTION in (select PR_COMPTEUR from Prevention where "
                                    "PR_CALCUL=?) and PD_POURCENTAGE=7.5"),
                     {copie}),
             1);
    QCOMPARE(f.count(QStringLiteral("PersonnelDetail"),
                     QStringLiteral("PN_PERSONNEL in (select PE_COMPTEUR from Personnel where "
                                    "PE_CALCUL=?) and PN_POURCENTAGE=5"),
                     {copie}),
             1);
    // The source keeps its own.
    QCOMPARE(f.count(QStringLiteral("PreventionDetail")), 4);
}

void TestCalculStore::duplicateOfUnknownCalculation()
{
    CostFixture f;
    QString error;
    // The fixture holds no calculation, so 42 cannot exist. The cast gives both sides of QCOMPARE
    // the same type.
    QCOMPARE(DupliqueCalcul(f.db(), 42, &error), qint64(0));
    QCOMPARE(error, QStringLiteral("Le calcul n° 42 n'existe pas."));
    QCOMPARE(f.count(QStringLiteral("Calcul")), 0);
}

void TestCalculStore::deleteRemovesEverything()
{
    CostFixture f;
    const qint64 source = simulationComplete(f, QString());
    const qint64 copie = DupliqueCalcul(f.db(), source);
    const int avant = lignesDe(f, source);
    QCOMPARE(avant, 10);
    QString error;
    QVERIFY2(SupprimeCalcul(f.db(), copie, &error), qPrintable(error));
    QCOMPARE(lignesDe(f, copie), 0);
    // Nothing left behind and the others untouched.
    QCOMPARE(lignesDe(f, source), avant);
    // Whole tables this time: only the source's 2 + 1 + 1 selections may remain, so a detail
    // orphaned by the deletion, which lignesDe cannot see, would raise a count.
    QCOMPARE(f.count(QStringLiteral("PreventionDetail")), 2);
    QCOMPARE(f.count(QStringLiteral("PersonnelDetail")), 1);
    QCOMPARE(f.count(QStringLiteral("ControleDetail")), 1);
}

void TestCalculStore::deleteRefusesTheRealCalculation()
{
    CostFixture f;
    simulationComplete(f, QString());
    // Gives calculation 1 a line of its own, so that the check at the end can tell a refusal from
    // a partial deletion: the calculation and its one equipment row make 2.
    f.addMateriel(1, QStringLiteral("A"), 1, 1, 2, 1, 0);
    QString error;
    QVERIFY(!SupprimeCalcul(f.db(), 1, &error));
    QCOMPARE(error,
             QStringLiteral("Vous ne pouvez pas supprimer le calcul concernant "
                            "l'établisement, seules les simulations peuvent être "
                            "supprimées !"));
    QCOMPARE(lignesDe(f, 1), 2);
}

void TestCalculStore::deleteStaffLineRemovesItsSelection_data()
{
    QTest::addColumn<int>("equipe");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("detail");
    QTest::newRow("préparation") << int(Equipe::Preparation) << QStringLiteral("Personnel")
                                 << QStringLiteral("PersonnelDetail");
    QTest::newRow("contrôle") << int(Equipe::Controle) << QStringLiteral("Controle")
                              << QStringLiteral("ControleDetail");
    QTest::newRow("prévention") << int(Equipe::Prevention) << QStringLiteral("Prevention")
                                << QStringLiteral("PreventionDetail");
}

void TestCalculStore::deleteStaffLineRemovesItsSelection()
{
    QFETCH(int, equipe);
    QFETCH(QString, table);
    QFETCH(QString, detail);
    CostFixture f;
    const qint64 id = f.addCalcul({});
    // Both lines share the calculation, the post and prevention type 1, so the line number is what
    // tells them apart; a deletion keyed on one of the shared values would take the kept line or
    // its selection as well.
    const qint64 gardee = f.addLigne(table, id, 1, 100);
    const qint64 ligne = f.addLigne(table, id, 1, 100);
    f.addSelection(detail, gardee, 1);
    f.addSelection(detail, ligne, 1);
    f.addSelection(detail, ligne, 2);
    QString error;
    QVERIFY2(SupprimeLigneEquipe(f.db(), Equipe(equipe), ligne, &error), qPrintable(error));
    QCOMPARE(f.count(table), 1);
    QCOMPARE(f.count(detail), 1);
    QCOMPARE(ChargeSelection(f.db(), Equipe(equipe), gardee).size(), 1);
}

void TestCalculStore::postsByKind_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("postes");
    QTest::newRow("Public") << QStringLiteral("Public")
                            << QStringList {QStringLiteral("PH"), QStringLiteral("Cadre")};
    QTest::newRow("Privé") << QStringLiteral("Privé")
                           << QStringList {QStringLiteral("Gérant"), QStringLiteral("Cadre")};
    QTest::newRow("ESPIC") << QStringLiteral("ESPIC")
                           << QStringList {QStringLiteral("PH"), QStringLiteral("Adjoint"),
                                           QStringLiteral("Cadre")};
    // A kind outside the three above applies no filter by flag, so each post that has a name is
    // returned.
    QTest::newRow("autre: tous les postes nommés")
        << QStringLiteral("Mutualiste")
        << QStringList {QStringLiteral("PH"), QStringLiteral("Gérant"), QStringLiteral("Adjoint"),
                        QStringLiteral("Cadre")};
}

void TestCalculStore::postsByKind()
{
    QFETCH(QString, type);
    QFETCH(QStringList, postes);
    CostFixture f;
    // The three flags say whether the post is offered in public, private and ESPIC establishments,
    // in that order: PH has true, false, true and is expected for Public and ESPIC but not Privé.
    f.addPoste(QStringLiteral("PH"), 1, 0, 1, true, false, true);
    f.addPoste(QStringLiteral("Gérant"), 0, 1, 0, false, true, false);
    // Inserted directly to get a NULL name. It is flagged public, so it would appear in the Public
    // row if unnamed posts were not left out.
    f.exec(QStringLiteral("INSERT INTO Salaire (SA_POSTE, SA_PUBLIC) VALUES (NULL, 1)"));
    // Its second amount is 1 but its second flag is false, and the Privé list leaves it out: the
    // flag decides, not the amount.
    f.addPoste(QStringLiteral("Adjoint"), 0, 1, 1, false, false, true);
    f.addPoste(QStringLiteral("Cadre"), 1, 1, 1);
    f.setEtablissement(type);
    QCOMPARE(TypeEtablissement(f.db()), type);
    QStringList noms;
    qint64 precedent = 0;
    for (const Poste &p : PostesEtablissement(f.db(), type)) {
        noms.append(p.nom);
        QVERIFY(p.numero > precedent); // SA_COMPTEUR order
        precedent = p.numero;
    }
    QCOMPARE(noms, postes);
}

void TestCalculStore::surfaceCaption()
{
    CostFixture f;
    QCOMPARE(LegendeSurface(f.db()), QStringLiteral("Base ()"));
    // Added as électricité, chauffage, eau and expected as chauffage, eau, électricité, so the
    // caption sorts by name. Decimals use a comma and drop trailing zeros: 3.50 becomes 3,5 while
    // 23.05 becomes 23,05.
    f.addPrix(QStringLiteral("électricité"), 10.75);
    f.addPrix(QStringLiteral("chauffage"), 23.05);
    f.addPrix(QStringLiteral("eau"), 3.50);
    f.addPrix(QVariant(), 1.0); // unnamed: left out of the caption
    f.addPrix(QStringLiteral("gaz"), QVariant()); // no price: left out
    QCOMPARE(LegendeSurface(f.db()),
             QStringLiteral("Base (chauffage 23,05 €/m², eau 3,5 €/m², électricité 10,75 €/m²)"));
}

void TestCalculStore::password_data()
{
    QTest::addColumn<QString>("defini");
    QTest::addColumn<QString>("saisi");
    QTest::addColumn<bool>("accepte");
    QTest::newRow("bon mot de passe")
        << QStringLiteral("Secret 1") << QStringLiteral("Secret 1") << true;
    QTest::newRow("la casse compte")
        << QStringLiteral("Secret 1") << QStringLiteral("secret 1") << false;
    QTest::newRow("les espaces comptent")
        << QStringLiteral("Secret 1") << QStringLiteral("Secret 1 ") << false;
    // Nothing set and nothing typed is accepted, while the next two rows refuse a mismatch in
    // either direction.
    QTest::newRow("vide contre vide") << QString() << QString() << true;
    QTest::newRow("saisie pour un mot de passe vide") << QString() << QStringLiteral("x") << false;
    QTest::newRow("saisie vide pour un mot de passe") << QStringLiteral("x") << QString() << false;
    QTest::newRow("accents") << QStringLiteral("émeraude") << QStringLiteral("émeraude") << true;
}

void TestCalculStore::password()
{
    QFETCH(QString, defini);
    QFETCH(QString, saisi);
    QFETCH(bool, accepte);
    // Hashing the same password twice gives different strings, so the check has to go through
    // VerifieMotDePasse rather than compare two hashes.
    QCOMPARE(VerifieMotDePasse(saisi, HashMotDePasse(defini)), accepte);
}

void TestCalculStore::passwordIsNeverStoredInClear()
{
    QCOMPARE(HashMotDePasse(QString()), QString());
    const QString a = HashMotDePasse(QStringLiteral("secret"));
    const QString b = HashMotDePasse(QStringLiteral("secret"));
    QVERIFY(!a.contains(QStringLiteral("secret")));
    // An encoded Argon2 string starts with this prefix and carries its parameters and salt, which
    // lets a later check recompute the hash without other stored data.
    QVERIFY(a.startsWith(QStringLiteral("$argon2")));
    QVERIFY(a != b); // salted
    // A value written in the clear by an earlier version still opens.
    QVERIFY(VerifieMotDePasse(QStringLiteral("ancien"), QStringLiteral("ancien")));
    // The comparison with a clear value is exact as well: a capital letter is enough to refuse.
    QVERIFY(!VerifieMotDePasse(QStringLiteral("Ancien"), QStringLiteral("ancien")));
}

void TestCalculStore::selectionRoundTrip()
{
    CostFixture f;
    // Names are created in the order Zinc, Alpha, Milieu, so t1 is created first but comes last by
    // name, at index 2.
    const qint64 t1 = f.addTypePrevention(QStringLiteral("Zinc"));
    const qint64 t2 = f.addTypePrevention(QStringLiteral("Alpha"));
    const qint64 t3 = f.addTypePrevention(QStringLiteral("Milieu"));
    QList<ChoixTypePrevention> liste = ListeTypesPrevention(f.db());
    QCOMPARE(liste.size(), 3);
    QCOMPARE(liste.at(0).nom, QStringLiteral("Alpha")); // by name
    QCOMPARE(liste.at(2).type, t1);

    const qint64 ligne = f.addLigne(QStringLiteral("Prevention"), f.addCalcul({}), 1, 100);
    // Indexes refer to the list sorted by name: 0 is Alpha, 2 is Zinc. Milieu at 1 stays
    // unselected, so two rows are stored, not three.
    liste[0].selection = true;
    liste[2].selection = true;
    liste[2].pourcentage = 12.5;
    QVERIFY(EnregistreSelection(f.db(), Equipe::Prevention, ligne, liste));
    // Saving again replaces, never adds.
    QVERIFY(EnregistreSelection(f.db(), Equipe::Prevention, ligne, liste));
    QCOMPARE(f.count(QStringLiteral("PreventionDetail")), 2);

    // A fresh list is loaded because liste still carries the marks set above; the marks found in
    // relue must come from the database.
    QList<ChoixTypePrevention> relue = ListeTypesPrevention(f.db());
    AppliqueSelection(relue, ChargeSelection(f.db(), Equipe::Prevention, ligne));
    QVERIFY(relue.at(0).selection);
    QVERIFY(!relue.at(1).selection);
    QVERIFY(relue.at(2).selection);
    QCOMPARE(relue.at(2).pourcentage, 12.5);
    Q_UNUSED(t2);
    Q_UNUSED(t3);

    // Without a stored line nothing is written.
    QVERIFY(EnregistreSelection(f.db(), Equipe::Prevention, 0, liste));
    QCOMPARE(f.count(QStringLiteral("PreventionDetail")), 2);
}

QTEST_GUILESS_MAIN(TestCalculStore)
#include "tst_calculstore.moc"
