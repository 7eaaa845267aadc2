#pragma once
// The glyphs of a bitmap font: each character rasterised by FreeType at the
// font's pixel size and packed into the smallest atlas with power-of-two
// sides that holds them all, white with the glyph's coverage as alpha.
#include "Bytes.h"
#include "CString.h"
#include "RgbaImage.h"

#include <set>
#include <vector>

struct PlacedGlyph {
    uint32_t character = 0;
    uint32_t x = 0, y = 0, width = 0, height = 0;  // in the atlas, the top row first
    int left = 0, top = 0;                         // the bitmap's place from the pen on the baseline, y up
    float advance = 0;
};

struct GlyphAtlas {
    RgbaImage picture;
    std::vector<PlacedGlyph> glyphs;  // in character order
    std::vector<uint32_t> missing;    // characters the font has no glyph for
    float ascender = 0;
    float lineHeight = 0;
};

// The largest side an atlas takes.
const uint32_t kLargestAtlasSide = 4096;

// False, with the reason, when the font cannot be rasterised or its glyphs
// fit no atlas of kLargestAtlasSide.
bool BuildGlyphAtlas(const Bytes& font, float pixelSize, const std::set<uint32_t>& characters, GlyphAtlas& atlas,
                     CStringA& cause);
