// Shared fixtures of the tests.
#pragma once

#include "storage/Datas_dmd.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace olmu::test {

// Folder of the built program and its delivered database files.
QString programDir();
// Folder of the versioned seed scripts.
QString seedDir();
// Copies the delivered "Datas.ABS" and "Qualite.ABS" into `dir`.
bool copyDeliveredFiles(const QString &dir);
// A data module on copies of the delivered files in `dir`, both files opened.
// With OLMU_TEST_MOTEUR=postgresql, the copies are loaded into a new database
// of the test server and the module opens that instead.
std::unique_ptr<TdmdDatas> openDeliveredCopy(const QString &dir);
// Copies the files of `dir` into a new database of the test server; its settings.
pg::Parametres chargeSurServeur(const QString &dir);

// Plain SQL on a fixture's file; a failure ends the test program, naming the
// statement.
void execOrDie(const QSqlDatabase &db, const QString &sql);
// The first column of the first row of `sql`.
QVariant storedValue(const QSqlDatabase &db, const QString &sql);
// A non-conformity numbered `numero` on `date` (no prescription-book number
// when `ordonnancier` is null); returns its key.
qint64 insertNc(const QSqlDatabase &db, int numero, const QDate &date,
                const QString &ordonnancier = {});
// The key of the row of `table` whose `nameField` is `name`.
qint64 keyOf(const QSqlDatabase &db, const QString &table, const QString &keyField,
             const QString &nameField, const QString &name);

// Makes every delete of `table` fail with the message "refus" (a trigger of
// the engine of `db`), to check that a multi-step write is undone whole.
void refuseSuppressions(const QSqlDatabase &db, const QString &table);

// `sql` with `values` bound in order; a failure ends the test program.
void execBound(const QSqlDatabase &db, const QString &sql, const QVariantList &values);

// What olmu-cli printed and returned (-1 when it crashed).
struct CliOutput
{
    int code = -1;
    QByteArray out, err;
};
// Runs the built olmu-cli on the files of `dataDir`.
CliOutput runOlmuCli(const QString &dataDir, const QStringList &args);

} // namespace olmu::test
