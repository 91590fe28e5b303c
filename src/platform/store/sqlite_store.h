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
    /// Empty when the file opened cleanly; else what went wrong and where the old file was moved.
    std::string message;
};

/// Opens (or creates) the SQLite store at `path`. An unreadable or corrupt file is moved aside to
/// "<path>.corrupt-<n>" and a fresh store begins; the message says so. Returns a null store only when even a
/// fresh file cannot be made there (the message says why).
StoreOpenResult OpenSqliteStore(const std::string& path);

/// The default store path: $XDG_DATA_HOME (or ~/.local/share) + "/oxygen-run/progress.db".
std::string DefaultStorePath();

} // namespace platform
