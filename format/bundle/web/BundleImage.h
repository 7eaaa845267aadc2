#pragma once
// A whole bundle read in memory: its header, its uncompressed body and its
// directory. For the listing, the tests and the fuzz target; the rebuild
// streams through BundleBody instead.
#include "BundleBody.h"

struct BundleImage {
    BundleHeader header;
    std::vector<unsigned char> body;  // uncompressed: the directory, then the inner files
    std::vector<BundleEntry> entries;

    // The inner file's bytes, as a view into body.
    ImageView File(const BundleEntry& entry) {
        return ImageView(body.data() + entry.offset, entry.size);
    }
};

// Fails with the reason when the bundle is damaged, or when its body would
// come to more than bodyLimit bytes.
bool ReadBundleImage(const ImageView& file, uint64_t bodyLimit, BundleImage& bundle, CStringA& reason);
