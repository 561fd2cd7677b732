#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace olmu::test {

QString programDir()
{
    return QStringLiteral(OLMU_PROGRAM_DIR);
}
QString seedDir()
{
    return QStringLiteral(OLMU_SEED_DIR);
}

bool copyDeliveredFiles(const QString &dir)
{
    for (const char *name : {TdmdDatas::MainFileName, TdmdDatas::QualityFileName}) {
        const QString target = QDir(dir).filePath(QString::fromLatin1(name));
        QFile::remove(target);
        if (!QFile::copy(QDir(programDir()).filePath(QString::fromLatin1(name)), target))
            return false;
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
    QString error;
    if (!dm->OuvreBaseDonnees(&error) || !dm->OuvreBaseQualite(&error)) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    return dm;
}

} // namespace olmu::test
