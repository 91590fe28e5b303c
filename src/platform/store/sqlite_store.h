#pragma once

#include "platform/core/store.h"

#include <memory>
#include <string>

namespace platform
{

/// The result of opening a store file.
struct StoreOpenResult
{
    std::unique_ptr<KeyValueStore> store;
    /// Empty when the file opened cleanly; else what went wrong, in one line, and where the old file was moved.
    std::string message;
};

/// Opens (or creates) the SQLite store at `path`. A file that is no store (not a database, damaged, another
/// program's tables) is moved aside, as found and with its journals, to "<path>.corrupt-<n>" and a fresh store
/// begins; the message says so. Any other failure (a full disk, an I/O error, a permission, a lock, a folder in a
/// journal's place, another database's journal beside it) leaves every file as it was and returns a null store
/// with the reason in one line, as does a fresh file that cannot be made.
StoreOpenResult OpenSqliteStore(const std::string& path);

/// The default store path: $XDG_DATA_HOME (or ~/.local/share) + "/oxygen-run/progress.db".
std::string DefaultStorePath();

} // namespace platform
