/*
 * Hands back the path's own bytes unchanged, so it never fails.
 */
#include "AnsiPath.h"

bool AnsiPathOf(const std::filesystem::path& path, std::string& ansi, std::string&) {
    ansi = path.string();
    return true;
}
