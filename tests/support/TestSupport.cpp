/*
 * Builds fixtures on copies of the delivered database files and offers SQL helpers that end the
 * program on failure. openDeliveredCopy() copies the files and, when the environment asks for
 * PostgreSQL, loads them with chargeSurServeur() and gives the module those settings before
 * opening both bases. Helpers whose SQL depends on the engine ask moteurDe() for it, so a test can
 * be written once for both.
 */
#include "support/TestSupport.h"

#include "storage/Moteur.h"
#include "storage/SchemaPostgres.h"
#include "support/ServeurTest.h"
#include "support/StorageTestUtil.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

namespace olmu::test {

QString programDir()
{
    return QStringLiteral(OLMU_PROGRAM_DIR);
}
QString seedDir()
{
    return QStringLiteral(OLMU_SEED_DIR);
}

pg::Parametres chargeSurServeur(const QString &dir)
{
    QString pourquoi;
    if (!serveurTest(&pourquoi))
        qFatal("%s", qPrintable(pourquoi));
    // The process number keeps test programs running side by side apart, the counter the databases
    // of one program: the second one of process 812 is olmu_t812_2.
    static int numero = 0;
    const pg::Parametres p = baseNeuve(
        QStringLiteral("olmu_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++numero));
    {
        // Both source connections and `cible` end with this block, before removeDatabase() takes
        // the name `chargement` away and leaves it free for the next call.
        Connection principal(QDir(dir).filePath(QString::fromLatin1(TdmdDatas::MainFileName)));
        Connection qualite(QDir(dir).filePath(QString::fromLatin1(TdmdDatas::QualityFileName)));
        QSqlDatabase cible = connexion(QStringLiteral("chargement"), p);
        QString error;
        if (!pg::importe(cible, principal.db(), qualite.db(), nullptr, &error))
            qFatal("%s", qPrintable(error));
        cible.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("chargement"));
    return p;
}

bool copyDeliveredFiles(const QString &dir)
{
    for (const char *name : {TdmdDatas::MainFileName, TdmdDatas::QualityFileName}) {
        const QString target = QDir(dir).filePath(QString::fromLatin1(name));
        // QFile::copy() refuses to overwrite, so a copy left by an earlier call has to go first.
        QFile::remove(target);
        if (!QFile::copy(QDir(programDir()).filePath(QString::fromLatin1(name)), target))
            return false;
        // A copy takes over the permissions of its source; a read-only delivered file would
        // otherwise give a fixture that cannot be written.
        QFile::setPermissions(
            target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return true;
}

std::unique_ptr<TdmdDatas> openDeliveredCopy(const QString &dir)
{
    if (!copyDeliveredFiles(dir))
        return nullptr;
    auto dm = std::make_unique<TdmdDatas>();
    dm->setDataDir(dir);
    if (qEnvironmentVariable("OLMU_TEST_MOTEUR") == QLatin1String("postgresql"))
        dm->setServeur(chargeSurServeur(dir), QString());
    QString error;
    // When the main base fails the quality base is not tried, and `error` holds the message of the
    // one that failed. The module is destroyed on return.
    if (!dm->OuvreBaseDonnees(&error) || !dm->OuvreBaseQualite(&error)) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    return dm;
}

void execOrDie(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
}

QVariant storedValue(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // A query without a row ends the program too, while a null in the column is returned as a null
    // value.
    if (!q.exec(sql) || !q.next())
        qFatal("%s", qPrintable(sql));
    return q.value(0);
}

qint64 insertNc(const QSqlDatabase &db, int numero, const QDate &date, const QString &ordonnancier)
{
    QSqlQuery q(db);
    // suiteInsertion() adds the engine's own ending for the key column and cleInseree() gets the
    // key from the same executed query, so the two go together.
    q.prepare(QStringLiteral(
                  "insert into NonConformite (NC_NUMERO, NC_DATE, NC_ORDONNANCIER) values (?, ?, ?)")
              + moteurDe(db).suiteInsertion(QStringLiteral("NC_COMPTEUR")));
    q.addBindValue(numero);
    q.addBindValue(date.toString(Qt::ISODate));
    q.addBindValue(ordonnancier.isNull() ? QVariant() : QVariant(ordonnancier));
    if (!q.exec())
        qFatal("insert");
    return moteurDe(db).cleInseree(q);
}

qint64 keyOf(const QSqlDatabase &db, const QString &table, const QString &keyField,
             const QString &nameField, const QString &name)
{
    QSqlQuery q(db);
    // Names of tables and fields cannot be bound, so they go into the text; the value searched for
    // is bound.
    q.prepare(QStringLiteral("select %1 from %2 where %3 = ?").arg(keyField, table, nameField));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        qFatal("no %s", qPrintable(name));
    return q.value(0).toLongLong();
}

void refuseSuppressions(const QSqlDatabase &db, const QString &table)
{
    // A PostgreSQL trigger needs a function to call, created first; OR REPLACE lets several tables
    // of a database share it.
    if (moteurDe(db).nom() == QLatin1String("postgresql")) {
        execOrDie(db, QStringLiteral("CREATE OR REPLACE FUNCTION olmu_refus() RETURNS trigger "
                                     "AS $$ BEGIN RAISE EXCEPTION 'refus'; END $$ "
                                     "LANGUAGE plpgsql"));
        execOrDie(db, QStringLiteral("CREATE TRIGGER refus BEFORE DELETE ON %1 FOR EACH ROW "
                                     "EXECUTE FUNCTION olmu_refus()")
                          .arg(table));
        return;
    }
    // ABORT undoes the failing statement but leaves the transaction open, so undoing the earlier
    // steps is up to the code under test. SQLite trigger names belong to the whole file: this
    // works for one table per file.
    execOrDie(db, QStringLiteral("CREATE TRIGGER refus BEFORE DELETE ON %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'refus'); END")
                      .arg(table));
}

void execBound(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

CliOutput runOlmuCli(const QString &dataDir, const QStringList &args)
{
    QProcess p;
    p.start(QDir(programDir()).filePath(QStringLiteral("olmu-cli")),
            QStringList {QStringLiteral("--data"), dataDir} + args);
    // Two minutes at most. The wait also fails when the program could not be started.
    if (!p.waitForFinished(120000))
        qFatal("olmu-cli did not end");
    // After a crash exitCode() means nothing, hence the -1 in its place.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace olmu::test
