/*
 * Rebuilds a font object around a new glyph table: the bytes before the old table, the new table,
 * then the bytes after it. Font size, ascent and line spacing are patched last, at their places in
 * the new layout. Numbers are written least significant byte first.
 */
#include "BitmapFont.h"

#include <cstring>

namespace {
void AppendU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void AppendFloat(Bytes& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    AppendU32(out, bits);
}
void PutFloat(Bytes& out, size_t at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(bits >> (8 * i));
}

Bytes CharacterTable(const FontFields& fields, const GlyphAtlas& atlas) {
    Bytes table;
    AppendU32(table, static_cast<uint32_t>(atlas.glyphs.size()));
    const float w = float(atlas.picture.width), h = float(atlas.picture.height);
    for (const PlacedGlyph& g : atlas.glyphs) {
        AppendU32(table, g.character);
        AppendFloat(table, g.x / w);
        // Turns a distance from the top into one from the bottom: y 10 and height 20 in a picture
        // 256 high give 1 - 30/256, about 0.883.
        AppendFloat(table, 1.0f - float(g.y + g.height) / h);
        AppendFloat(table, g.width / w);
        AppendFloat(table, g.height / h);
        AppendFloat(table, float(g.left));
        AppendFloat(table, float(g.top) - atlas.ascender);
        AppendFloat(table, float(g.width));
        AppendFloat(table, -float(g.height));
        AppendFloat(table, g.advance);
        // The values above take 40 bytes, so characterSize must not be smaller; 44 would add 4
        // zeros.
        table.insert(table.end(), fields.characterSize - 40, 0);  // 4.x: flipped false, and its padding
    }
    return table;
}
}  // namespace

Bytes WithCharacterTable(const ImageView& object, const FontFields& fields, const GlyphAtlas& atlas, float fontSize) {
    const uint32_t at = fields.At(FontField::CharacterRects), end = fields.End(FontField::CharacterRects);
    Bytes out(object.At(0), object.At(at));
    const Bytes table = CharacterTable(fields, atlas);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), object.At(end), object.At(0) + object.Size());
    // A field after the table lies where the new table's end puts it (from
    // 5.5 the font size comes before the table).
    const auto place = [&](FontField field) {
        // With the old table at 100 to 180 and a new one of 260 bytes, a field at 190 moves to 190
        // - 180 + 100 + 260 = 370.
        return fields.At(field) < at ? fields.At(field) : fields.At(field) - end + at + table.size();
    };
    PutFloat(out, place(FontField::FontSize), fontSize);
    PutFloat(out, place(FontField::Ascent), atlas.ascender);
    PutFloat(out, place(FontField::LineSpacing), atlas.lineHeight);
    return out;
}
