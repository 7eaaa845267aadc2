#include "TempFolder.h"

#include "FileApi.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {
unsigned long ProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// A read-only file cannot be deleted on Windows; tests leave some behind.
void MakeWritable(const fs::path& folder) {
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(folder, ignored), end; !ignored && it != end; it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, ignored);
}
}  // namespace

TempFolder::TempFolder(const std::string& label, const std::string& parent) {
    static std::atomic<unsigned> counter{0};
    std::error_code error;
    fs::path base = parent.empty() ? fs::temp_directory_path(error) : fs::path(parent);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The clock too: under Wine every run of a test program can have the
        // same process id, and folders that an ended run left would take
        // every name of the counter's first hundred.
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count() % 1000000;
        fs::path candidate = base / (label + "-" + std::to_string(ProcessId()) + "-" + std::to_string(tick) + "-" +
                                     std::to_string(counter++));
        if (fs::create_directory(candidate, error)) {
            m_path = candidate.string();
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made under " + base.string());
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    MakeWritable(m_path);
    fs::remove_all(m_path, ignored);
}

std::string TempFolder::File(const std::string& name) const { return m_path + OSTRAK_PATH_SEPARATOR + name; }
