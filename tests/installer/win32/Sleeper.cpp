// sleeper <milliseconds> <exit code>: stands in for the repacker in the
// installation steps' tests: runs a while, printing the repacker's progress
// text ten times on the way (10% to 100%), then ends with the code given.
#include "RepackProgressText.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 3) return 2;
    DWORD tenth = static_cast<DWORD>(std::atoi(argv[1])) / 10;
    for (int percent = 10; percent <= 100; percent += 10) {
        ::Sleep(tenth);
        std::printf(kRepackProgressFormat, percent);
        std::fflush(stdout);
    }
    return std::atoi(argv[2]);
}
