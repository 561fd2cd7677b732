// The FTP password lives in the system's keychain (Windows Credential
// Manager, macOS Keychain, Secret Service), never in the settings file, a
// log or the clipboard.
#pragma once

#include <QString>
#include <functional>

namespace olmu::net {

struct NetworkSettings;

class FtpPassword
{
public:
    enum class Status {
        Found, // `password` holds it
        Missing, // the keychain answers but holds no password for the account
        Unreachable, // no keychain on this machine (or it refused)
    };

    // Reads the password of the account of `settings` (waits at most a few
    // seconds for the keychain).
    static Status read(const NetworkSettings &settings, QString *password);
    // Stores it; false when no keychain is reachable.
    static bool store(const NetworkSettings &settings, const QString &password);
    // Forgets it; false when no keychain is reachable.
    static bool remove(const NetworkSettings &settings);

    // The password of a transfer: from the keychain, else asked through
    // `ask` (which sets its bool false when the user cancels) and then kept
    // in the keychain when one is reachable; when none is, the password is
    // only used for this transfer. False when the user cancelled.
    static bool obtain(const NetworkSettings &settings, const std::function<QString(bool *)> &ask,
                       QString *password, bool *fromKeychain = nullptr);

    // The keychain entry's name: "ftp:<user>@<server>".
    static QString entryKey(const NetworkSettings &settings);
    static constexpr const char *Service = "Olmu";
};

} // namespace olmu::net
