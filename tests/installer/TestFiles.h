#pragma once
// File helpers for the installer's native tests.
#include "FileBytes.h"

#include <string>

// A fresh, empty folder under the system's temporary folder.
std::string MakeTempFolder(const std::string& prefix);
