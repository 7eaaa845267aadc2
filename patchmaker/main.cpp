// qimbal-pack: a new Qimbal.exe from a patch folder, without the build's
// toolchain; also lists and extracts an installer's payload. See CommandLine.h.
#include "PackCommands.h"

#include <iostream>

#ifdef _WIN32
// Wide arguments, so that folders named in any language reach the tool whole.
int wmain(int argc, wchar_t* argv[]) {
    std::vector<std::filesystem::path> args(argv + 1, argv + argc);
    return RunQimbalPack(args, std::cout, std::cerr);
}
#else
int main(int argc, char* argv[]) {
    std::vector<std::filesystem::path> args(argv + 1, argv + argc);
    return RunQimbalPack(args, std::cout, std::cerr);
}
#endif
