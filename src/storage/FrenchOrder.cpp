/*
 * Gives SQLite statements and in-memory sorts one French order, both ending in compareFrench(). A
 * connection first receives a callback; SQLite calls it when a statement names a collation it does
 * not know, and the comparison is registered at that moment. The collator is built once per
 * thread, on first use.
 */
#include "storage/FrenchOrder.h"

#include "storage/SqliteFile.h"

#include <QCollator>
#include <QLocale>
#include <cstring>
#include <sqlite3.h>

namespace olmu {

namespace {

const char CollationName[] = "FRANCAIS";

// A collator is not shared between threads.
const QCollator &collator()
{
    thread_local const QCollator c = [] {
        QCollator fr(QLocale(QLocale::French, QLocale::France));
        fr.setCaseSensitivity(Qt::CaseInsensitive);
        fr.setNumericMode(true);
        return fr;
    }();
    return c;
}

// Halving the byte length gives the number of UTF-16 units: 10 bytes are 5 units.
int compareUtf16(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    // Lengths are in bytes; the engine hands aligned UTF-16 in machine order.
    const QStringView va(static_cast<const char16_t *>(a), lengthA / 2);
    const QStringView vb(static_cast<const char16_t *>(b), lengthB / 2);
    return compareFrench(va, vb);
}

void collationNeeded(void *, sqlite3 *db, int, const char *name)
{
    if (std::strcmp(name, CollationName) == 0)
        sqlite3_create_collation(db, CollationName, SQLITE_UTF16_ALIGNED, nullptr, compareUtf16);
}

} // namespace

int compareFrench(QStringView a, QStringView b)
{
    return collator().compare(a, b);
}

QString frenchCollation()
{
    return QString::fromLatin1(CollationName);
}

QString frenchOrderBy()
{
    return QStringLiteral(" COLLATE ") + frenchCollation();
}

bool installFrenchCollation(const QSqlDatabase &db)
{
    sqlite3 *handle = storage::handleOf(db);
    if (!handle)
        return false;
    // SQLite keeps one such callback per connection, so a repeated call replaces it with the same
    // one.
    return sqlite3_collation_needed(handle, nullptr, collationNeeded) == SQLITE_OK;
}

} // namespace olmu
