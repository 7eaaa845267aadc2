#pragma once
// Where the fields of a Font object lie, for the engines whose layout is
// known (3.5, 4.3 to 4.6, 5.3 to 5.6, 2017.3 to 6000.x), walked field by field
// through a checked view from a description per engine range: the font data,
// the character table and the metrics that a new font file or a rebuilt atlas
// replaces. The fonts tool writes by it and the check reads by it.
#include "CString.h"
#include "ImageView.h"

#include <cstdint>
#include <memory>

enum class FontField {
    Name, AsciiStartOffset, FontCountX, FontCountY, Kerning, LineSpacing, PerCharacterKerning,
    CharacterSpacing, CharacterPadding, ConvertCase, DefaultMaterial, CharacterRects, Texture,
    KerningValues, GridFont, PixelScale, FontData, FontSize, Ascent, DefaultStyle, FontNames,
    FallbackFonts, FontRenderingMode, Tracking, Descent, UseLegacyBoundsCalculation, ShouldRoundAdvanceValue,
    Kept,  // a field of a type tree that the fonts tool neither reads nor writes
    Count
};

struct FontLayout;

struct FontFields {
    const FontLayout* layout = nullptr;
    uint32_t at[static_cast<int>(FontField::Count)] = {};    // where each field begins; 0 when absent
    uint32_t size[static_cast<int>(FontField::Count)] = {};  // its bytes, padding included
    uint32_t characterCount = 0;
    uint32_t characterSize = 0;  // bytes of one character's entry, padding included
    uint32_t fontDataLength = 0;

    bool Has(FontField field) const { return size[static_cast<int>(field)] != 0; }
    uint32_t At(FontField field) const { return at[static_cast<int>(field)]; }
    uint32_t Size(FontField field) const { return size[static_cast<int>(field)]; }
    uint32_t End(FontField field) const { return At(field) + Size(field); }
};

// The layout for an engine version ("3.5.0f5", "4.6.2f1", "2021.3.44f1");
// null, with the reason, where it is not known here.
const FontLayout* FontLayoutFor(const CStringA& engineVersion, CStringA& cause);
const char* FontLayoutName(const FontLayout& layout);
class SerializedFile;
// The layout of a file's engine: a later engine's only for a file of a later
// format (whose Font the repacker replaces whole), format 9's only for
// format 9; null, with the reason, otherwise (big-endian later files too).
const FontLayout* FontLayoutOfFile(const SerializedFile& file, CStringA& cause);
// The same, or where no row describes the file's engine but the file carries
// a type tree for Font (asset bundles do), the layout that tree gives.
std::shared_ptr<const FontLayout> FontLayoutOfFileOrTree(const SerializedFile& file, CStringA& cause);
// Whether the engine's file replaces a Font as a whole object (the later
// engines), rather than by the .font file of format 9.
bool FontLayoutIsWholeObject(const FontLayout& layout);

// The fields of a Font object by the layout. False, with the reason, when the
// object does not read so to its last byte.
bool ReadFontFields(const ImageView& object, const FontLayout& layout, FontFields& fields, CStringA& cause);
