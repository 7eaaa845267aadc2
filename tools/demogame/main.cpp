// ostrak-demogame [--second-game | --second-game-update | --later-game] <folder>:
// writes a demo game folder for trying the patch; --second-game, the example
// game whose data folder is Ld30_Data, for a patch of one's own game
// (SecondGame.h); --second-game-update, that game's next version;
// --later-game, the example game of a later engine (LaterGame.h).
#include "DemoGame.h"
#include "LaterGame.h"
#include "SecondGame.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    bool update = argc == 3 && std::strcmp(argv[1], "--second-game-update") == 0;
    bool second = update || (argc == 3 && std::strcmp(argv[1], "--second-game") == 0);
    bool later = argc == 3 && std::strcmp(argv[1], "--later-game") == 0;
    const char* folder = argv[argc - 1];
    // An option it does not know (--help among them) is no folder name.
    if ((argc != 2 && !second && !later) || folder[0] == '-') {
        bool help = argc == 2 && std::strcmp(folder, "--help") == 0;
        std::fprintf(help ? stdout : stderr, "usage: %s [--second-game | --second-game-update | --later-game] <folder>\n",
                     argv[0]);
        return help ? 0 : 2;
    }
    std::string error;
    bool written = later ? WriteLaterGame(folder, error) : second ? WriteSecondGame(folder, update, error)
                                                                  : WriteDemoGame(folder, error);
    if (!written) {
        std::fprintf(stderr, "ostrak-demogame: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s written to %s\n", later ? "later-engine example game" : second ? "second example game" : "demo game",
                folder);
    return 0;
}
