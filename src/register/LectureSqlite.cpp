/*
 * Reads a SQLite file row by row over a connection of its own, apart from Qt's SQL layer. A
 * constructor opens the file; the calls then follow the order prepare, bind, suivante, with column
 * reads after a suivante that returned true. One statement exists at a time, and prepare clears
 * the error text, so a false from suivante with an empty erreur() means the rows are finished.
 */
#include "register/LectureSqlite.h"

#include <QFile>

#include <sqlite3.h>

namespace olmu {

LectureSqlite::LectureSqlite(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QSQLITE")) {
        m_error = QStringLiteral("Cette lecture du registre se fait sur les fichiers : elle n'est "
                                 "pas encore possible sur un serveur PostgreSQL.");
        return;
    }
    open(db.databaseName());
}

LectureSqlite::LectureSqlite(const QString &fileName)
{
    open(fileName);
}

LectureSqlite::~LectureSqlite()
{
    // The statement goes first: sqlite3_close refuses a connection that still has one. Both calls
    // accept null.
    sqlite3_finalize(m_stmt);
    sqlite3_close(m_db);
}

void LectureSqlite::open(const QString &fileName)
{
    if (fileName.isEmpty() || !QFile::exists(fileName)) {
        m_error = QStringLiteral("Fichier introuvable : %1").arg(fileName);
        return;
    }
    // The engine takes UTF-8 file names on every system.
    if (sqlite3_open_v2(fileName.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        // SQLite can hand back a handle even when opening fails, so it is closed here, after its
        // message is read. The null makes isOpen() false.
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, 5000);
}

bool LectureSqlite::prepare(const QByteArray &sql)
{
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    if (!m_db)
        return false;
    m_error.clear();
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_stmt, nullptr)
        != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_stmt = nullptr;
        return false;
    }
    return true;
}

void LectureSqlite::lieTexte(int n, const QString &value)
{
    if (!m_stmt)
        return;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone when this method returns.
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(m_stmt, n, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void LectureSqlite::lieEntier(int n, qint64 value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, n, value);
}

bool LectureSqlite::suivante()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

bool LectureSqlite::estNul(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 LectureSqlite::entier(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double LectureSqlite::reel(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

const char *LectureSqlite::texte(int column, int *length) const
{
    // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8 form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    *length = text ? sqlite3_column_bytes(m_stmt, column) : 0;
    return text ? text : "";
}

QString LectureSqlite::chaine(int column) const
{
    int n = 0;
    const char *t = texte(column, &n);
    return QString::fromUtf8(t, n);
}

// Reads the first ten characters and ignores the rest: "2024-03-15 10:30" gives 15 March 2024.
// "2024-02-30" passes the character checks but makes an invalid QDate.
QDate LectureSqlite::dateIso(const char *t, int n)
{
    if (n < 10)
        return {};
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9')
            return {};
    if (t[4] != '-' || t[7] != '-')
        return {};
    auto nb = [t](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i)
            v = v * 10 + (t[i] - '0');
        return v;
    };
    return QDate(nb(0, 4), nb(5, 2), nb(8, 2));
}

} // namespace olmu
