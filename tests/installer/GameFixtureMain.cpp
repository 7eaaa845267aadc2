// ostrak-installer-fixture <folder> [--broken-assets | --update | --data-update | --large-assets | --long-repack]:
// writes a game folder for the installer's tests; --update, the game's next
// version; --data-update, an update of object data alone; --large-assets, an asset file of some megabytes; --long-repack,
// one of about 200 MiB.
#include "GameFixture.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    GameFixtureOptions options;
    if (argc == 3 && std::strcmp(argv[2], "--broken-assets") == 0)
        options.brokenAssets = true;
    else if (argc == 3 && std::strcmp(argv[2], "--update") == 0)
        options.update = true;
    else if (argc == 3 && std::strcmp(argv[2], "--data-update") == 0)
        options.dataUpdate = true;
    else if (argc == 3 && std::strcmp(argv[2], "--large-assets") == 0)
        options.largeAssets = true;
    else if (argc == 3 && std::strcmp(argv[2], "--long-repack") == 0)
        options.longRepack = true;
    else if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder> [--broken-assets | --update | --data-update | --large-assets | --long-repack]\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!WriteGameFixture(argv[1], options, error)) {
        std::fprintf(stderr, "ostrak-installer-fixture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
