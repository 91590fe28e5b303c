#pragma once

// A scratch folder for one fuzz process.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzz
{

/// Makes PREFIX-PID in /dev/shm (in memory, where the machine has it) or /tmp, removed at exit. Folders of
/// processes that are gone (a crash, a fork-mode worker its parent ended) are removed first, as nothing else will.
inline std::filesystem::path ScratchFolder(const std::string& prefix)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    for (const auto& entry : fs::directory_iterator(base, ec))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix + "-", 0) != 0)
        {
            continue;
        }
        const long pid = std::strtol(name.c_str() + prefix.size() + 1, nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        {
            fs::remove_all(entry.path(), ec);
        }
    }
    static fs::path folder;
    folder = base / (prefix + "-" + std::to_string(::getpid()));
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    // Symlinks inside are removed, not followed.
    std::atexit([] { fs::remove_all(folder); });
    return folder;
}

} // namespace fuzz
