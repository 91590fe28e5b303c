// In a browser the store's file lives in the page's memory, and the page (web/pre.js) copies it to IndexedDB. For
// that copy to follow every committed write, SQLite (built for the web with this file's function as its init hook)
// tells the page of each commit on every connection, so the SQLite store itself needs no word of the browser.

#include <emscripten.h>
#include <sqlite3.h>

namespace
{

EM_JS(void, PageStoreCommitted, (), {
    if (Module.onStoreCommit)
        Module.onStoreCommit();
});

// Runs just before a commit reaches the file; the page copies the files once the frame is over, by which time the
// commit has landed. Returning 0 lets the commit go ahead.
int OnCommit(void*)
{
    PageStoreCommitted();
    return 0;
}

int OnOpen(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_commit_hook(db, OnCommit, nullptr);
    // IndexedDB is given whole files: a write-ahead log kept short keeps each copy small.
    sqlite3_wal_autocheckpoint(db, 16);
    return SQLITE_OK;
}

} // namespace

extern "C" int PlatformStoreWebInit(const char*)
{
    return sqlite3_auto_extension(reinterpret_cast<void (*)()>(&OnOpen));
}
