// The update check and installer: reads the signed control file, downloads
// the files of the new version, checks each one, and replaces the program's
// files, keeping the former ones until the new program has started once.
#pragma once

#include "net/ControlFile.h"
#include "net/Transfer.h"

#include <functional>

namespace olmu::net {

struct UpdateCheck
{
    enum State {
        Newer, // a newer, correctly signed version is offered
        UpToDate, // the server's version is not newer
        NotFound, // no control file on the server
        Unreachable, // no connection, error status, time-out
        Refused, // control file or signature not valid: never used
    };
    State state = Unreachable;
    ControlFile control;
    QString error; // French message for NotFound, Unreachable, Refused
};

// Reads `controlUrl` and `controlUrl` + ".sig", checks the signature with
// `publicKey` and compares the version with `currentVersion`. `totalMs` > 0
// bounds the whole check.
UpdateCheck checkForUpdate(Transfer &transfer, const QString &controlUrl,
                           const QByteArray &publicKey, const QString &currentVersion,
                           int totalMs = 0);

// Appends a dated line to "WUPDATE.LOG" in `programDir` (in the data folder
// once it is chosen, storage/DossierDonnees.h).
void writeUpdateLog(const QString &programDir, const QString &text);

// True when `path` has the size and the SHA-256 that `file` announces.
bool fileMatches(const QString &path, const UpdateFile &file);

class UpdateInstaller
{
public:
    // index of the file (0-based), bytes of that file, bytes of all files
    using Progress = std::function<void(int index, qint64 fileDone, qint64 fileTotal,
                                        qint64 allDone, qint64 allTotal)>;

    explicit UpdateInstaller(const QString &programDir);

    QString programDir() const { return m_programDir; }
    QString stagingDir() const; // downloads: "MajTemp"
    QString backupDir() const; // former files: "MajAncien"

    // Downloads every file of `control` beside `controlUrl` into the staging
    // folder and checks each one. False with a French message on the first
    // failure; nothing of the program is touched.
    bool download(Transfer &transfer, const QString &controlUrl, const ControlFile &control,
                  const Progress &progress, QString *error);
    // Replaces the program's files by the downloaded ones, all checked again
    // first. The former files go to the backup folder; on any failure they
    // are put back and false is returned.
    bool install(const ControlFile &control, QString *error);
    // Puts back the former files of the last installation.
    bool restorePrevious(QString *error);
    // At start: when the running version is the one last installed, the
    // former files are no longer needed and are deleted.
    void confirmStarted(const QString &runningVersion);
    // Version installed and not yet confirmed by a start; empty when none.
    QString pendingVersion() const;

private:
    QString m_programDir;
};

} // namespace olmu::net
