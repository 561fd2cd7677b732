// olmu-cli backup and olmu-cli restore FILE.
#pragma once

#include <QString>
#include <QTextStream>

namespace olmu {
class TdmdDatas;
}

namespace olmu::cli {

// Takes a snapshot of both open files now, into the backup folder beside
// them, and prints the copies written.
int runBackup(TdmdDatas &dm, QTextStream &out, QTextStream &err);

// Puts the snapshot FILE back in place of the file of its kind in `dataDir`,
// after checking it; the current file is kept aside first. Opens nothing
// else, so that it works on a damaged file; refused while the program runs
// on that folder.
int runRestore(const QString &dataDir, const QString &file, QTextStream &out, QTextStream &err);

} // namespace olmu::cli
