#pragma once
// A minimal game folder for the installer's tests: the folder marker, the
// game's own font bundle, and a resources.assets whose TextAssets at 372, 382,
// 391 and 395 are the ones the patch's tables replace.
#include <string>

struct GameFixtureOptions {
    // The asset file cut short, so that the repacker's rebuild fails.
    bool brokenAssets = false;
    // The game's next version, as its update leaves the folder: an asset file
    // with more objects (the patched tables in their places) and another font bundle.
    bool update = false;
    // A game update of object data alone: the same objects, one that the
    // patch leaves alone 64 bytes longer.
    bool dataUpdate = false;
    // Objects of some kilobytes each, so that the asset file outweighs the
    // payload: a disk can then hold the payload but not another copy of it.
    bool largeAssets = false;
    // Every plain object padded to 512 KiB (about 200 MiB in all), so that
    // the repack lasts long enough to watch the installer's window during it.
    // Not larger: the driver, a 32-bit program, holds snapshots of the game
    // folder's bytes, the asset file and its backup both.
    bool longRepack = false;
};

// Returns false and the reason when a file cannot be written.
bool WriteGameFixture(const std::string& folder, const GameFixtureOptions& options, std::string& error);
