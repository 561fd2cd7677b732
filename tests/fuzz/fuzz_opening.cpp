// Fuzz target: the opening of a database file (checks, quick check,
// upgrade, table objects) on any content of the file. The first byte picks
// the file it stands for.
#include "storage/Datas_dmd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_opening";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app
        = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    static const QString dir = QDir::temp().filePath(
        QStringLiteral("olmu-fuzz-%1").arg(QCoreApplication::applicationPid()));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);

    const bool main = size > 0 && (data[0] & 1);
    const QString file
        = QDir(dir).filePath(QString::fromLatin1(main ? olmu::TdmdDatas::MainFileName
                                                      : olmu::TdmdDatas::QualityFileName));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        if (size > 1)
            f.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    {
        olmu::TdmdDatas dm;
        dm.setDataDir(dir);
        QString error;
        const bool opened = main ? dm.OuvreBaseDonnees(&error) : dm.OuvreBaseQualite(&error);
        if (opened) {
            // Read every value of every table object, as the screens do.
            const QList<olmu::DataTable *> tables = main ? dm.mainTables() : dm.qualityTables();
            for (olmu::DataTable *t : tables) {
                for (int row = 0; row < t->recordCount() && row < 50; ++row)
                    for (const QString &field : t->fieldNames())
                        t->valueAt(row, field);
            }
        }
        dm.closeAll();
    }
    QDir(dir).removeRecursively();
    return 0;
}
