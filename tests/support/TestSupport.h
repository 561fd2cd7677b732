// Shared fixtures of the tests.
#pragma once

#include "storage/Datas_dmd.h"

#include <QString>
#include <memory>

namespace olmu::test {

// Folder of the built program and its delivered database files.
QString programDir();
// Folder of the versioned seed scripts.
QString seedDir();
// Copies the delivered "Datas.ABS" and "Qualite.ABS" into `dir`.
bool copyDeliveredFiles(const QString &dir);
// A data module on copies of the delivered files in `dir`, both files opened.
std::unique_ptr<TdmdDatas> openDeliveredCopy(const QString &dir);

} // namespace olmu::test
