// A consistent copy of a database file taken while the program keeps it
// open (SQLite's online backup, through a connection of its own, so it may
// run on any thread).
#pragma once

#include <QString>

namespace olmu::storage {

// Copies the committed content of `source` into `target` (created or
// replaced). False with the engine's message in `error`.
bool snapshotDatabase(const QString &source, const QString &target, QString *error = nullptr);

} // namespace olmu::storage
