/*
 * Turns a font and a character set into one atlas picture with the place and metrics of each
 * glyph. Every character is first rendered into its own coverage buffer, then the sizes alone
 * decide the packing, and only then is the picture allocated and filled. A character that cannot
 * be rendered is listed as missing and does not fail the build.
 */
#include "GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// Between glyphs, so that filtering never takes a neighbour's pixels.
const uint32_t kGap = 1;

struct Rendered {
    PlacedGlyph glyph;
    Bytes coverage;  // width * height
};

struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face is closed before its library; either may be null when opening failed midway.
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

bool Render(FT_Face face, uint32_t character, Rendered& out) {
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // A space has an empty bitmap, so its pixel mode does not matter and its advance is still
    // kept.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0) return false;
    out.glyph.character = character;
    out.glyph.width = bitmap.width;
    out.glyph.height = bitmap.rows;
    out.glyph.left = face->glyph->bitmap_left;
    out.glyph.top = face->glyph->bitmap_top;
    // FreeType gives advances in 1/64 pixel: 448 becomes 7.
    out.glyph.advance = face->glyph->advance.x / 64.0f;
    out.coverage.resize(size_t(bitmap.width) * bitmap.rows);
    // Rows are copied one by one because the pitch, the step between source rows, can exceed the
    // width.
    for (unsigned y = 0; y < bitmap.rows; ++y)
        std::copy(bitmap.buffer + y * bitmap.pitch, bitmap.buffer + y * bitmap.pitch + bitmap.width,
                  out.coverage.begin() + size_t(y) * bitmap.width);
    return true;
}

// Shelves, the tallest glyphs first: false when they do not fit.
bool Pack(std::vector<Rendered*>& order, uint32_t width, uint32_t height) {
    uint32_t x = 0, y = 0, shelf = 0;
    for (Rendered* r : order) {
        const uint32_t w = r->glyph.width + kGap, h = r->glyph.height + kGap;
        if (w > width) return false;
        if (x + w > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        if (y + h > height) return false;
        r->glyph.x = x;
        r->glyph.y = y;
        x += w;
        shelf = std::max(shelf, h);
    }
    return true;
}

// Sides in order of area, the wider first: 32x32, 64x32, 64x64, ...
bool PackSmallest(std::vector<Rendered*>& order, uint32_t& width, uint32_t& height) {
    // With no glyphs at all, the first 32x32 attempt succeeds.
    for (uint32_t side = 32; side <= kLargestAtlasSide; side *= 2) {
        if (side > 32 && Pack(order, side, side / 2)) {
            width = side;
            height = side / 2;
            return true;
        }
        if (Pack(order, side, side)) {
            width = height = side;
            return true;
        }
    }
    return false;
}
}  // namespace

bool BuildGlyphAtlas(const Bytes& font, float pixelSize, const std::set<uint32_t>& characters, GlyphAtlas& atlas,
                     CStringA& cause) {
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0 ||
        FT_New_Memory_Face(ft.library, font.data(), static_cast<FT_Long>(font.size()), 0, &ft.face) != 0) {
        cause = "FreeType does not open the font";
        return false;
    }
    const FT_UInt pixels = static_cast<FT_UInt>(std::lround(pixelSize));
    if (pixels == 0 || FT_Set_Pixel_Sizes(ft.face, 0, pixels) != 0) {
        cause.Format("the font cannot be set to %.1f pixels", pixelSize);
        return false;
    }
    // Failures above leave the caller's atlas untouched; a packing failure below leaves it without
    // glyphs.
    atlas = GlyphAtlas();
    atlas.ascender = ft.face->size->metrics.ascender / 64.0f;
    atlas.lineHeight = ft.face->size->metrics.height / 64.0f;
    std::vector<Rendered> rendered;
    rendered.reserve(characters.size());
    for (uint32_t c : characters) {
        Rendered r;
        if (Render(ft.face, c, r)) rendered.push_back(std::move(r));
        else atlas.missing.push_back(c);
    }
    // Sorting pointers keeps rendered itself in character order, which the final loop passes on to
    // atlas.glyphs. They stay valid because rendered no longer grows.
    std::vector<Rendered*> order;
    for (Rendered& r : rendered) order.push_back(&r);
    std::stable_sort(order.begin(), order.end(),
                     [](const Rendered* a, const Rendered* b) { return a->glyph.height > b->glyph.height; });
    uint32_t width = 0, height = 0;
    if (!PackSmallest(order, width, height)) {
        cause.Format("%u glyphs of %u pixels fit no atlas of %ux%u", static_cast<unsigned>(rendered.size()),
                     static_cast<unsigned>(pixels), kLargestAtlasSide, kLargestAtlasSide);
        return false;
    }
    atlas.picture = RgbaImage(width, height);
    // Colour is white outside the glyphs too, so filtering at an edge blends only the alpha.
    for (size_t i = 0; i < atlas.picture.pixels.size(); i += 4) atlas.picture.pixels[i] = atlas.picture.pixels[i + 1] =
        atlas.picture.pixels[i + 2] = 255;
    for (const Rendered& r : rendered) {
        for (uint32_t y = 0; y < r.glyph.height; ++y)
            for (uint32_t x = 0; x < r.glyph.width; ++x)
                atlas.picture.Row(r.glyph.y + y)[(r.glyph.x + x) * 4 + 3] = r.coverage[size_t(y) * r.glyph.width + x];
        atlas.glyphs.push_back(r.glyph);
    }
    return true;
}
