#pragma once
// Writes a bundle around inner files read in pieces: the header, then the
// body (the directory, then each file at a multiple of 4) in its stored
// form. The rebuild, the demo game's generator and the benchmark write their
// bundles through it.
#include "BundleBody.h"

// Sets the entries' offsets from their sizes: in their order, the first at
// firstOffset or after the directory, whichever is later, each at a multiple of 4.
void LayOutBundleEntries(std::vector<BundleEntry>& entries, uint64_t firstOffset);

// The uncompressed body's size once laid out.
uint64_t BundleBodySizeOf(const std::vector<BundleEntry>& entries);

// Writes the bundle to out: the kind, versions, header size, level count and
// levels before streaming of like, every level and size set to the whole
// body. The header's sizes are known only at the end: out gets a header of
// the same size first, and finalHeader the bytes to put over it.
// lzmaProperties: the five property bytes the stream is to have (Web only).
bool WriteBundle(const BundleHeader& like, const unsigned char* lzmaProperties, const std::vector<BundleEntry>& entries,
                 BundleInnerFiles& files, ByteSink& out, std::vector<unsigned char>& finalHeader, CStringA& reason);

// The engine's usual properties: lc 3, lp 0, pb 2, an 8 MiB dictionary.
extern const unsigned char kDefaultLzmaProperties[5];
