#pragma once
// The folder that holds the running program, where qimbal-pack looks for the
// installer and the repacker it ships with.
#include <filesystem>

// Empty when the system does not say.
std::filesystem::path ToolFolder();
