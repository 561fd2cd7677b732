// A read-only connection of its own on a database file, for the long reads
// of the register (exports, analysis): rows are stepped straight from the
// engine, without converting every value on the way.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace olmu {

class LectureSqlite
{
public:
    // Opens the file of `db` (its database name) read-only.
    explicit LectureSqlite(const QSqlDatabase &db);
    explicit LectureSqlite(const QString &fileName);
    ~LectureSqlite();
    LectureSqlite(const LectureSqlite &) = delete;
    LectureSqlite &operator=(const LectureSqlite &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    QString erreur() const { return m_error; }

    // Prepares a statement (the previous one is dropped).
    bool prepare(const QByteArray &sql);
    // Binds the n-th "?" (from 1).
    void lieTexte(int n, const QString &value);
    void lieEntier(int n, qint64 value);
    // Next row; false at the end or on error (see erreur()).
    bool suivante();

    bool estNul(int column) const;
    qint64 entier(int column) const;
    double reel(int column) const;
    // The value as UTF-8 text, terminated; valid until the next step.
    const char *texte(int column, int *length) const;
    QString chaine(int column) const;

    // A date as stored ("yyyy-MM-dd"); anything else reads as no date.
    static QDate dateIso(const char *text, int length);

private:
    void open(const QString &fileName);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_error;
};

} // namespace olmu
