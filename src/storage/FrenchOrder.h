// The order of texts a French reader expects, the same in every list and grid:
// case is ignored ("ab-2015" sorts with "AB-2014"), accented letters sort with
// their plain letter ("Équipements" among the E's), and numbers inside a text
// compare by value ("Isolateur n° 2" before "Isolateur n° 10").
//
// Lists ordered by the database name the collation in their ORDER BY
// ("order by TP_NOM collate FRANCAIS", see frenchOrderBy()); lists sorted in
// memory use compareFrench(). Both compare with the same collator.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

namespace olmu {

// <0, 0 or >0 as `a` sorts before, with or after `b`. Texts that differ only
// by case compare equal.
int compareFrench(QStringView a, QStringView b);
inline bool frenchLess(QStringView a, QStringView b)
{
    return compareFrench(a, b) < 0;
}

// Name of the collation of the connections: "FRANCAIS".
QString frenchCollation();
// " COLLATE FRANCAIS": appended to a text column in an ORDER BY.
QString frenchOrderBy();

// Makes the collation known on the connection `db` (the engine asks for it
// the first time a statement names it). Idempotent and cheap; false when the
// connection is not an open database file of the engine.
bool installFrenchCollation(const QSqlDatabase &db);

} // namespace olmu
