#pragma once
// What the driver's stand-in repackers print when they end: the result line of
// each file, as the repacker's console shows it.
#include "RepackProgressText.h"

#include <cstdio>
#include <string>

// The result line "完成: <file name>" of each file after "-in", as the
// repacker's console prints it: the installer counts a run as a success only
// with one for every asset file.
inline void PrintEveryFileDone(int argc, wchar_t* argv[]) {
    for (int i = 2; i < argc; ++i) {
        std::wstring path = argv[i];
        std::string name;
        for (wchar_t c : path.substr(path.find_last_of(L"\\/") + 1)) name += static_cast<char>(c);
        std::printf("%s%s\r\n", kRepackDoneLabel936, name.c_str());
    }
    std::fflush(stdout);
}
