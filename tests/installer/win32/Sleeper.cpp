// sleeper <milliseconds> <exit code>: stands in for the repacker in the
// installation steps' tests: runs a while, then ends with the code given.
#include <windows.h>

#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 3) return 2;
    ::Sleep(static_cast<DWORD>(std::atoi(argv[1])));
    return std::atoi(argv[2]);
}
