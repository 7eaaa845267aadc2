#pragma once
// The DLLs a Windows program names in its import table and its delay-load
// table, read from the program file's bytes through bounds-checked reads;
// 32-bit (PE32) and 64-bit (PE32+) programs alike.
#include "ImageView.h"

#include <string>
#include <vector>

struct ProgramImports {
    std::vector<std::string> imported;     // the import table, in table order
    std::vector<std::string> delayLoaded;  // the delay-load table, in table order
};

// False, with the reason, when the bytes are no well-formed program or a
// table or name lies outside the file.
bool ReadProgramImports(const ImageView& program, ProgramImports& imports, std::string& error);
