/*
 * Writes the non-conformities of a period, or an analysis grid, to an xlsx workbook, and supplies
 * the titles, file names, checks and messages around that export. Each document pairs a column
 * table with an SQL query, matched by position: column c of a result row is read and written
 * according to entry c of the table. Rows stream one at a time from a LectureSqlite into a
 * ClasseurXlsx, so the workbook is opened first, filled row by row, then closed. A result becomes
 * ok only once the closing has succeeded.
 */
#include "register/ExportNc.h"

#include "register/AnalyseNc.h"
#include "register/ColonnesRegistre.h"
#include "register/LectureSqlite.h"
#include "register/Pivot.h"
#include "report/ClasseurXlsx.h"

#include <QDir>
#include <QLocale>

#include <cmath>

namespace olmu {

namespace {

using Genre = GenreColonne;
// Constants rather than variables because they serve as case labels in the export loop as well as
// in the column tables.
constexpr Genre Texte = GenreColonne::Texte, Entier = GenreColonne::Entier,
                Date = GenreColonne::Date, Booleen = GenreColonne::Booleen;

// The genre decides how the export loop reads the value and which kind of cell it writes.
struct ColonneExport
{
    QString titre;
    Genre genre;
};

// Columns of the detailed list, in the order of its query.
const QVector<ColonneExport> &ColonnesDetail()
{
    // Built once, at the first call; C++ makes this initialization thread-safe, which matters
    // since an export may run in a worker thread. It walks ColonnesExportees() as sqlDetail()
    // does, so title, genre and SQL expression share the same index.
    static const QVector<ColonneExport> colonnes = [] {
        QVector<ColonneExport> v;
        for (const ColonneRegistre &c : ColonnesExportees())
            v.append({c.titre, c.genre});
        return v;
    }();
    return colonnes;
}

// Must keep the order and number of the columns selected by sqlListe(): a column added to one
// without the other shifts the titles and genres.
const QVector<ColonneExport> &ColonnesListe()
{
    static const QVector<ColonneExport> colonnes = {
        {QStringLiteral("NC_NUMERO"), Entier},
        {QStringLiteral("ET_NOM"), Texte},
        {QStringLiteral("PO_NOM"), Texte},
        {QStringLiteral("DE_NOM"), Texte},
    };
    return colonnes;
}

// Inner joins: a non-conformity without steps, or a step whose stage, point
// or description is missing, is not listed.
// The description "Autre" reads "Autre : " and the text typed with it.
QByteArray sqlListe()
{
    // The two keys after NC_NUMERO keep the steps together when two non-conformities share a
    // number, and order the steps of one by key.
    return "select NC_NUMERO, ET_NOM, PO_NOM, " + TexteDescriptionSql("Description")
        + " from Etape_NonConformite"
          " join NonConformite on NC_COMPTEUR = EN_NC"
          " join Etape on ET_COMPTEUR = EN_ETAPE"
          " join Point on PO_COMPTEUR = EN_POINT"
          " join Description on DE_COMPTEUR = EN_DESCRIPTION"
          " where NC_DATE between ? and ?"
          " order by NC_NUMERO, NC_COMPTEUR, EN_COMPTEUR";
}

// The detailed list also needs the service and the decision (inner joins);
// items and drug are looked up by key alone: 0, negative, empty or unknown
// gives an empty text.
QByteArray sqlDetail()
{
    // The separator goes before every expression but the first, so the list has no trailing comma.
    QByteArray colonnes;
    for (const ColonneRegistre &c : ColonnesExportees())
        colonnes += (colonnes.isEmpty() ? "" : ", ") + c.expression;
    // Description and Decision both have a DE_COMPTEUR column, hence the aliases ds and dc. The
    // test NC_MOLECULE > 0 belongs to the join condition: in the where clause it would drop the
    // rows without a drug instead of leaving their drug columns null.
    return "select " + colonnes
           + " from Etape_NonConformite"
             " join NonConformite on NC_COMPTEUR = EN_NC"
             " join Etape on ET_COMPTEUR = EN_ETAPE"
             " join Point on PO_COMPTEUR = EN_POINT"
             " join Description ds on ds.DE_COMPTEUR = EN_DESCRIPTION"
             " join Service on SE_COMPTEUR = NC_SERVICE"
             " join Decision dc on dc.DE_COMPTEUR = EN_DECISION"
           + JointuresParametres()
           + " left join Molecule on MO_COMPTEUR = NC_MOLECULE and NC_MOLECULE > 0"
             " where NC_DATE between ? and ?"
             " order by NC_NUMERO, NC_COMPTEUR, EN_COMPTEUR";
}

} // namespace

QStringList DocumentsExport()
{
    // Same order as the values of DocumentExport.
    return {QStringLiteral("Liste des non-conformités"),
            QStringLiteral("Liste des non-conformités (détail)")};
}

QString NomFichierExport(DocumentExport document)
{
    return document == DocumentExport::Liste ? QStringLiteral("Non-conformités.xlsx")
                                              : QStringLiteral("Non-conformités-détail.xlsx");
}

QString ControlePeriodeExport(bool periodeExiste, const QVariant &debut, const QVariant &fin)
{
    if (!periodeExiste)
        return QStringLiteral("Aucune période n'est sélectionnée : ajoutez une période "
                              "d'observation avant d'exporter.");
    // The second test catches a value that is not null but gives no date, such as an empty text.
    // Both dates missing is tested first, otherwise the message would name only the start.
    const bool sansDebut = debut.isNull() || !debut.toDate().isValid();
    const bool sansFin = fin.isNull() || !fin.toDate().isValid();
    if (sansDebut && sansFin)
        return QStringLiteral("La période sélectionnée n'a ni date de début ni date de fin : "
                              "saisissez-les avant d'exporter.");
    if (sansDebut)
        return QStringLiteral("La période sélectionnée n'a pas de date de début : "
                              "saisissez-la avant d'exporter.");
    if (sansFin)
        return QStringLiteral("La période sélectionnée n'a pas de date de fin : "
                              "saisissez-la avant d'exporter.");
    return {};
}

QStringList TitresExport(DocumentExport document)
{
    QStringList titres;
    for (const ColonneExport &c :
         document == DocumentExport::Liste ? ColonnesListe() : ColonnesDetail())
        titres.append(c.titre);
    return titres;
}

ResultatExport ExporteNonConformites(const QSqlDatabase &dbQualite, DocumentExport document,
                                     const QDate &debut, const QDate &fin, const QString &fichier,
                                     const ProgressionExport &progression,
                                     int lignesParFeuille)
{
    // Only the connection's database name is used; the QString overload does the work.
    return ExporteNonConformites(dbQualite.databaseName(), document, debut, fin, fichier,
                                 progression, lignesParFeuille);
}

ResultatExport ExporteNonConformites(const QString &dbQualite, DocumentExport document,
                                     const QDate &debut, const QDate &fin, const QString &fichier,
                                     const ProgressionExport &progression,
                                     int lignesParFeuille)
{
    ResultatExport r;
    const bool liste = document == DocumentExport::Liste;
    const QVector<ColonneExport> &colonnes = liste ? ColonnesListe() : ColonnesDetail();
    const int nbColonnes = int(colonnes.size());

    LectureSqlite lecture(dbQualite);
    // Prepared before the workbook is opened, so a query that fails leaves the destination file
    // untouched.
    if (!lecture.prepare(RequeteExport(document))) {
        r.erreur = QStringLiteral("Lecture du registre impossible : %1").arg(lecture.erreur());
        return r;
    }
    // Parameters are numbered from 1, result columns from 0. ISO text sorts in date order, which
    // is what between relies on.
    lecture.lieTexte(1, debut.toString(Qt::ISODate));
    lecture.lieTexte(2, fin.toString(Qt::ISODate));

    ClasseurXlsx classeur;
    if (lignesParFeuille > 0)
        classeur.setLignesParFeuille(lignesParFeuille);
    if (!classeur.ouvre(fichier, QStringLiteral("Non-conformités"), TitresExport(document),
                        &r.erreur))
        return r;
    // The loop ends on the last row but also on a read error, so the error has to be tested after
    // it.
    while (lecture.suivante()) {
        for (int c = 0; c < nbColonnes; ++c) {
            // Tested before the genre, so a null is not converted into a number, a boolean or a
            // date. The following cells keep their place because each write names its column.
            if (lecture.estNul(c))
                continue; // an empty cell is not written
            int n = 0;
            switch (colonnes[c].genre) {
            case Entier:
                classeur.entier(c, lecture.entier(c));
                break;
            case Booleen:
                classeur.booleen(c, lecture.entier(c) != 0);
                break;
            case Date: {
                const char *t = lecture.texte(c, &n);
                classeur.date(c, LectureSqlite::dateIso(t, n));
                break;
            }
            case Texte: {
                const char *t = lecture.texte(c, &n);
                classeur.texteUtf8(c, t, n);
                break;
            }
            }
        }
        classeur.finLigne();
        // With 1200 rows the callback runs at 500 and 1000. An empty std::function throws when
        // called, so its presence is tested first.
        if (progression && classeur.lignes() % 500 == 0
            && !progression(classeur.lignes(), classeur.feuilles(), false)) {
            r.erreur = QStringLiteral("Exportation interrompue.");
            return r; // the classeur removes its partial file
        }
    }
    // Returning before ferme() keeps a list cut short by a read error from being completed as a
    // valid workbook.
    if (!lecture.erreur().isEmpty()) {
        r.erreur = QStringLiteral("Lecture du registre impossible : %1").arg(lecture.erreur());
        return r;
    }
    // Copied before closing because the callback below reads them from r while the workbook is
    // being compressed.
    r.lignes = classeur.lignes();
    r.feuilles = classeur.feuilles();
    std::function<bool()> continuer;
    if (progression) {
        // Captures by reference, so it must not outlive this call. It is run once here, to allow a
        // stop before compression starts, then handed to ferme().
        continuer = [&] { return progression(r.lignes, r.feuilles, true); };
        if (!continuer()) {
            r.erreur = QStringLiteral("Exportation interrompue.");
            return r;
        }
    }
    if (!classeur.ferme(&r.erreur, continuer))
        return r;
    r.ok = true;
    return r;
}

ResultatExport ExporteGrille(const GrillePivot &g, const QString &fichier)
{
    ResultatExport r;
    // Without a first row there are no titles to open a workbook with, so no file is created.
    if (g.cases.isEmpty())
        return r;
    QStringList titres;
    for (const CaseGrille &c : g.cases.first())
        titres.append(c.texte);
    ClasseurXlsx classeur;
    if (!classeur.ouvre(fichier, QStringLiteral("Analyse"), titres, &r.erreur))
        return r;
    // Starts at 1: row 0 has already been written as the titles.
    for (int i = 1; i < g.cases.size(); ++i) {
        const QVector<CaseGrille> &ligne = g.cases.at(i);
        for (int c = 0; c < ligne.size(); ++c) {
            const CaseGrille &x = ligne.at(c);
            // A value comes before the heading and total flags, so a total holding a number is
            // written as a number, not as bold text.
            if (x.valeur) {
                const double v = *x.valeur;
                // 12.0 is written as the integer 12, while 2.5 goes to nombre(). Below 1e15 a
                // double holds whole numbers exactly and fits a qint64; NaN fails the first test
                // and infinity the second, so neither is cast.
                if (v == std::floor(v) && std::abs(v) < 1e15)
                    classeur.entier(c, qint64(v));
                else
                    classeur.nombre(c, v, 2);
            } else if (x.entete || x.total) {
                classeur.gras(c, x.texte);
            } else {
                classeur.texte(c, x.texte);
            }
        }
        classeur.finLigne();
    }
    r.lignes = classeur.lignes();
    if (!classeur.ferme(&r.erreur))
        return r;
    r.ok = true;
    return r;
}

QByteArray RequeteExport(DocumentExport document)
{
    // Both queries take the start date first, then the end date.
    return document == DocumentExport::Liste ? sqlListe() : sqlDetail();
}

QString MessageFinExport(int lignes, const QString &fichier, int feuilles)
{
    // The path is substituted last, so a "%1" inside a file name is left as it is.
    QString text = QStringLiteral("Exportation terminée : %1 ligne(s) exportée(s) dans le fichier\n%2")
                       .arg(lignes)
                       .arg(QDir::toNativeSeparators(fichier));
    // One row of each sheet goes to the titles, hence the minus 1; the French locale groups the
    // digits, as in 1 048 575.
    if (feuilles > 1)
        text += QStringLiteral("\nLes lignes occupent %1 feuilles : une feuille en contient au plus "
                               "%2, après la ligne de titres.")
                    .arg(feuilles)
                    .arg(QLocale(QLocale::French).toString(ClasseurXlsx::LignesParFeuilleMax - 1));
    return text;
}

} // namespace olmu
