// ostrak-demogame <folder>: writes a demo game folder for trying the patch.
#include "DemoGame.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!WriteDemoGame(argv[1], error)) {
        std::fprintf(stderr, "ostrak-demogame: %s\n", error.c_str());
        return 1;
    }
    std::printf("demo game written to %s\n", argv[1]);
    return 0;
}
