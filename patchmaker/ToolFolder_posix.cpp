/*
 * Follows the /proc/self/exe link to the running program and returns its parent folder.
 */
#include "ToolFolder.h"

#include <system_error>

std::filesystem::path ToolFolder() {
    std::error_code failure;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::filesystem::path() : self.parent_path();
}
