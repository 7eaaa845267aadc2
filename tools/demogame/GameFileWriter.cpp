/*
 * Writes one file after making its parent folders, turning either failure into a message and
 * false.
 */
#include "GameFileWriter.h"

#include "WholeFile.h"

bool WriteGameFile(const std::filesystem::path& path, const Bytes& bytes, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // An existing folder is no error, so the error code decides here, not the return value.
    if (ec) {
        error = "cannot create " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    CStringA cause;
    if (WriteWholeFile(path.string().c_str(), bytes, cause)) return true;
    error = "cannot write " + path.string() + ": " + cause.GetString();
    return false;
}
