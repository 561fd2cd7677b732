// The one description of the register's columns as the detailed export,
// the analysis table and the import see them: the column's name, its title
// in the exported sheet, its French label in the analysis, its type, the
// SQL expression that reads it (over the joins of the export and of the
// analysis: aliases ds, dc, eqa... as JointuresParametres() names them) and
// the stored field it comes from.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace olmu {

enum class GenreColonne { Texte, Entier, Date, Booleen };

struct ColonneRegistre
{
    QString nom; // NUMERO, SERVICE...
    QString titre; // title in the detailed export; empty: not exported
    QString libelle; // label in the analysis; empty: not analysed
    GenreColonne genre = GenreColonne::Texte;
    QByteArray expression; // SQL expression of the value
    QByteArray champ; // stored field (NC_SERVICE...); empty for a computed column

    bool exportee() const { return !titre.isEmpty(); }
    bool analysee() const { return !libelle.isEmpty(); }
};

// Every column, in the order of the sheet and of the analysis (a column the
// one does not hold is left out of it).
const QVector<ColonneRegistre> &ColonnesDuRegistre();
// The columns exported, and the columns analysed, in order.
QVector<ColonneRegistre> ColonnesExportees();
QVector<ColonneRegistre> ColonnesAnalysees();

// The name shown for a step's description, as an expression of a query over
// Etape_NonConformite joined to Description under `alias`: the description
// "Autre" with a text typed in "Précisez (autre) :" reads "Autre : " and the
// text; any other reads its name.
QByteArray TexteDescriptionSql(const char *alias);

// Left joins naming the items of the seven coded columns of a
// non-conformity (aliases eqa, eqb, eqm, eqs, enz, enm, ene; column PA_NOM),
// by key alone: 0, negative, empty or unknown gives no name. Given the
// expressions read, only the joins of the aliases they name.
QByteArray JointuresParametres(const QByteArray &expressions = QByteArray());

} // namespace olmu
