// ostrak-demo-report <game folder> <pristine copy>: what an installation changed.
#include "DemoReport.h"

#include <cstdio>
#include <exception>
#include <iostream>

// Prints the report to standard output. The exit status is 0 for a finished report, 1 for a
// missing file or an exception, 2 for wrong arguments.
int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <game folder> <pristine copy of the game folder>\n", argv[0]);
        return 2;
    }
    try {
        return ReportInstallation(argv[1], argv[2], std::cout) ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "ostrak-demo-report: " << e.what() << "\n";
        return 1;
    }
}
