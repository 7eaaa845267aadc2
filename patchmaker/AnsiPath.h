#pragma once
// A path in the form the repacker's code reads paths: narrow strings that
// go to the system's ANSI calls (CreateFileA, FindFirstFileA) on Windows, the
// bytes of the name on Linux. qimbal-pack's own paths are wide on Windows; a
// name with characters outside the ANSI code page (a Chinese folder name on a
// system set to a Western code page) is given by its short name, which is
// plain ASCII, where the file system keeps one.
#include <filesystem>
#include <string>

// False, with the reason in error, when path cannot be given in that form.
// path must exist, or its parent folder must.
bool AnsiPathOf(const std::filesystem::path& path, std::string& ansi, std::string& error);
