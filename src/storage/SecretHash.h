// Salted hashes of the secrets the program keeps (calculation lock
// passwords, administrator code): argon2id in libsodium's string form, which
// holds the salt and the cost settings.
#pragma once

#include <QString>

namespace olmu::storage {

// The hash of `secret`; empty for an empty secret or when hashing fails.
QString hacheSecret(const QString &secret);
// True when `hash` is a well-formed hash whose cost does not exceed the
// program's own (a stored hash with an absurd cost would freeze the window at
// every check) and `secret` is the secret it was made from.
bool verifieSecret(const QString &hash, const QString &secret);
// True when `text` has the form of a stored hash (whatever its cost).
bool estHache(const QString &text);
// True when `hash` is well formed and its cost is not above the program's own.
bool coutAcceptable(const QString &hash);

} // namespace olmu::storage
