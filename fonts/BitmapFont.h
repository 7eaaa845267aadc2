#pragma once
// A bitmap Font object rebuilt for a new atlas: its character table (each
// character's rectangle in the atlas, its place and advance), its font size,
// ascent and line spacing; every other field as stored. The repacker takes it
// as a whole object: a .font file would keep the line spacing (and from 4.x
// the table's count) as stored.
#include "Bytes.h"
#include "FontLayout.h"
#include "GlyphAtlas.h"

// The character's entry as the engine reads it: uv from the atlas's bottom
// left (0 to 1), vert from the pen at the line's top, y up, the height
// negative (the glyph extends downward).
Bytes WithCharacterTable(const ImageView& object, const FontFields& fields, const GlyphAtlas& atlas, float fontSize);
