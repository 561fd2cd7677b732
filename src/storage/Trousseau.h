// The system's keychain (Windows Credential Manager, macOS Keychain, Secret
// Service), through QtKeychain: the passwords of the FTP account and of the
// PostgreSQL server live there, never in the settings file.
#pragma once

namespace QKeychain {
class Job;
}

namespace olmu::storage {

// Runs a keychain job to its end; false when it did not answer within a few
// seconds (no keychain on this machine).
bool termineTrousseau(QKeychain::Job &job);

} // namespace olmu::storage
