/*
 * Finds which fields a Font object holds for its file's engine and turns that into the offset and
 * size of each field. A table row is chosen by version prefix and checked against the file's
 * format; where that fails, the file's own type tree may supply a row of the same shape.
 * ReadFontFields then walks the row's steps, StepSize measuring each field from the object's
 * bytes, because a field's place depends on the lengths of those before it. A layout is accepted
 * for an object only if the walk ends exactly at the object's last byte.
 */
#include "FontLayout.h"

#include "FontLayoutRow.h"
#include "ObjectFields.h"
#include "SerializedFile.h"
#include "TypeTree.h"


namespace {
using F = FontField;
using K = FontStepKind;

// The character's entry: index, uv rect, vert rect, advance (40 bytes), and
// from 4.x a bool (flipped) padded to 44. A reference holds a 64-bit path id
// from 5.0. Engines 5.0 to 5.2, 4.0 to 4.2 and 4.7 were not seen: refused.
const FontLayout kLayouts[] = {
    {{"3.5", {"3.5.", nullptr}, 8, false,
      {{F::Name, K::String, 0}, {F::AsciiStartOffset, K::Int, 0}, {F::FontCountX, K::Int, 0},
       {F::FontCountY, K::Int, 0}, {F::Kerning, K::Int, 0}, {F::LineSpacing, K::Int, 0},
       {F::PerCharacterKerning, K::Array, 8}, {F::ConvertCase, K::Int, 0}, {F::DefaultMaterial, K::PPtr, 0},
       {F::CharacterRects, K::Array, 40}, {F::Texture, K::PPtr, 0}, {F::KerningValues, K::Array, 8},
       {F::GridFont, K::AlignedBool, 0}, {F::FontData, K::Bytes, 0}, {F::FontSize, K::Int, 0},
       {F::Ascent, K::Int, 0}, {F::DefaultStyle, K::Int, 0}, {F::FontNames, K::StringArray, 0}},
      18}},
    {{"4.3-4.6", {"4.3.", "4.5.", "4.6.", nullptr}, 8, false,
      {{F::Name, K::String, 0}, {F::AsciiStartOffset, K::Int, 0}, {F::Kerning, K::Int, 0},
       {F::LineSpacing, K::Int, 0}, {F::CharacterSpacing, K::Int, 0}, {F::CharacterPadding, K::Int, 0},
       {F::ConvertCase, K::Int, 0}, {F::DefaultMaterial, K::PPtr, 0}, {F::CharacterRects, K::Array, 44},
       {F::Texture, K::PPtr, 0}, {F::KerningValues, K::Array, 8}, {F::PixelScale, K::Int, 0},
       {F::FontData, K::Bytes, 0}, {F::FontSize, K::Int, 0}, {F::Ascent, K::Int, 0}, {F::DefaultStyle, K::Int, 0},
       {F::FontNames, K::StringArray, 0}, {F::FallbackFonts, K::Array, 8}, {F::FontRenderingMode, K::Int, 0}},
      19}},
    // 4.x's order, m_Kerning become m_Tracking.
    {{"5.3", {"5.3.", nullptr}, 12, true,
      {{F::Name, K::String, 0}, {F::AsciiStartOffset, K::Int, 0}, {F::Tracking, K::Int, 0},
       {F::LineSpacing, K::Int, 0}, {F::CharacterSpacing, K::Int, 0}, {F::CharacterPadding, K::Int, 0},
       {F::ConvertCase, K::Int, 0}, {F::DefaultMaterial, K::PPtr, 0}, {F::CharacterRects, K::Array, 44},
       {F::Texture, K::PPtr, 0}, {F::KerningValues, K::Array, 8}, {F::PixelScale, K::Int, 0},
       {F::FontData, K::Bytes, 0}, {F::FontSize, K::Int, 0}, {F::Ascent, K::Int, 0}, {F::DefaultStyle, K::Int, 0},
       {F::FontNames, K::StringArray, 0}, {F::FallbackFonts, K::Array, 12}, {F::FontRenderingMode, K::Int, 0}},
      19}},
    // m_Descent after m_Ascent.
    {{"5.4", {"5.4.", nullptr}, 12, true,
      {{F::Name, K::String, 0}, {F::AsciiStartOffset, K::Int, 0}, {F::Tracking, K::Int, 0},
       {F::LineSpacing, K::Int, 0}, {F::CharacterSpacing, K::Int, 0}, {F::CharacterPadding, K::Int, 0},
       {F::ConvertCase, K::Int, 0}, {F::DefaultMaterial, K::PPtr, 0}, {F::CharacterRects, K::Array, 44},
       {F::Texture, K::PPtr, 0}, {F::KerningValues, K::Array, 8}, {F::PixelScale, K::Int, 0},
       {F::FontData, K::Bytes, 0}, {F::FontSize, K::Int, 0}, {F::Ascent, K::Int, 0}, {F::Descent, K::Int, 0},
       {F::DefaultStyle, K::Int, 0}, {F::FontNames, K::StringArray, 0}, {F::FallbackFonts, K::Array, 12},
       {F::FontRenderingMode, K::Int, 0}},
      20}},
    // Four fields move up front.
    {{"5.5-5.6", {"5.5.", "5.6.", nullptr}, 12, true,
      {{F::Name, K::String, 0}, {F::LineSpacing, K::Int, 0}, {F::DefaultMaterial, K::PPtr, 0},
       {F::FontSize, K::Int, 0}, {F::Texture, K::PPtr, 0}, {F::AsciiStartOffset, K::Int, 0},
       {F::Tracking, K::Int, 0}, {F::CharacterSpacing, K::Int, 0}, {F::CharacterPadding, K::Int, 0},
       {F::ConvertCase, K::Int, 0}, {F::CharacterRects, K::Array, 44}, {F::KerningValues, K::Array, 8},
       {F::PixelScale, K::Int, 0}, {F::FontData, K::Bytes, 0}, {F::Ascent, K::Int, 0}, {F::Descent, K::Int, 0},
       {F::DefaultStyle, K::Int, 0}, {F::FontNames, K::StringArray, 0}, {F::FallbackFonts, K::Array, 12},
       {F::FontRenderingMode, K::Int, 0}},
      20}},
    // One bool at the end (2017.1 and 2017.2 were not seen).
    {{"2017.3", {"2017.3.", nullptr}, 12, true,
      {{F::Name, K::String, 0}, {F::LineSpacing, K::Int, 0}, {F::DefaultMaterial, K::PPtr, 0},
       {F::FontSize, K::Int, 0}, {F::Texture, K::PPtr, 0}, {F::AsciiStartOffset, K::Int, 0},
       {F::Tracking, K::Int, 0}, {F::CharacterSpacing, K::Int, 0}, {F::CharacterPadding, K::Int, 0},
       {F::ConvertCase, K::Int, 0}, {F::CharacterRects, K::Array, 44}, {F::KerningValues, K::Array, 8},
       {F::PixelScale, K::Int, 0}, {F::FontData, K::Bytes, 0}, {F::Ascent, K::Int, 0}, {F::Descent, K::Int, 0},
       {F::DefaultStyle, K::Int, 0}, {F::FontNames, K::StringArray, 0}, {F::FallbackFonts, K::Array, 12},
       {F::FontRenderingMode, K::Int, 0}, {F::UseLegacyBoundsCalculation, K::Bool, 0}},
      21}},
    // Two bools at the end.
    {{"2018.1-6000", {"2018.", "2019.", "2020.", "2021.", "2022.", "2023.", "6000.", nullptr}, 12, true,
      {{F::Name, K::String, 0}, {F::LineSpacing, K::Int, 0}, {F::DefaultMaterial, K::PPtr, 0},
       {F::FontSize, K::Int, 0}, {F::Texture, K::PPtr, 0}, {F::AsciiStartOffset, K::Int, 0},
       {F::Tracking, K::Int, 0}, {F::CharacterSpacing, K::Int, 0}, {F::CharacterPadding, K::Int, 0},
       {F::ConvertCase, K::Int, 0}, {F::CharacterRects, K::Array, 44}, {F::KerningValues, K::Array, 8},
       {F::PixelScale, K::Int, 0}, {F::FontData, K::Bytes, 0}, {F::Ascent, K::Int, 0}, {F::Descent, K::Int, 0},
       {F::DefaultStyle, K::Int, 0}, {F::FontNames, K::StringArray, 0}, {F::FallbackFonts, K::Array, 12},
       {F::FontRenderingMode, K::Int, 0}, {F::UseLegacyBoundsCalculation, K::Bool, 0},
       {F::ShouldRoundAdvanceValue, K::Bool, 0}},
      22}},
};

// The prefixes end with a dot, so "4.3." takes "4.3.1f1" but not "4.30.1".
bool StartsWith(const CStringA& text, const char* prefix) {
    CStringA head(prefix);
    return text.GetLength() >= head.GetLength() && text.Left(head.GetLength()) == head;
}

// An int32 count of items of itemSize bytes each: false when it runs past the object.
bool CountedSize(const ImageView& object, uint32_t at, uint64_t itemSize, uint32_t& count, uint64_t& size) {
    if (!object.ReadU32(at, count)) return false;
    // Reckoned in 64 bits: a damaged count of 0x40000000 with items of 8 bytes would come to 0 in
    // 32 bits and pass the check. A sound table of 95 characters of 44 bytes gives 4 + 4180 =
    // 4184.
    size = 4 + uint64_t(count) * itemSize;
    return object.Contains(at, size);
}

// Gives the bytes the field at this offset takes, its count and padding included, and notes the
// character and font data counts on the way. Padding is worked out from the length alone, so a
// padded field must begin at a multiple of 4; that is why the unaligned Bool steps stand only at
// the end of the engine rows.
bool StepSize(const ImageView& object, const FontLayoutRow& row, const FieldStep& step, uint32_t at, FontFields& fields,
              uint64_t& size) {
    uint32_t count = 0;
    switch (step.kind) {
    case K::Int: size = 4; return object.Contains(at, 4);
    case K::Fixed: size = step.itemSize; return object.Contains(at, size);
    case K::PPtr: size = row.pointerSize; return object.Contains(at, size);
    case K::AlignedBool: size = 4; return object.Contains(at, 4);
    case K::Bool: size = 1; return object.Contains(at, 1);
    case K::String:
    case K::Bytes:
        if (!CountedSize(object, at, 1, count, size)) return false;
        // CountedSize has checked only the count and the bytes, so the size is checked again with
        // the padding: a string of 5 bytes takes 4 + 5 + 3 = 12.
        size += AlignedStringPadding(count);
        // The length without count or padding, unlike the field's entry in fields.size.
        if (step.field == F::FontData) fields.fontDataLength = count;
        return object.Contains(at, size);
    case K::Array:
        if (!CountedSize(object, at, step.itemSize, count, size)) return false;
        // The entries begin 4 bytes into the field, after the count, and lie characterSize apart.
        if (step.field == F::CharacterRects) {
            fields.characterCount = count;
            fields.characterSize = step.itemSize;
        }
        return true;
    // Each string has its own length and padding, so the size is known only by walking them: names
    // of 5 and 3 bytes give 4 + 12 + 8 = 24. The check within the loop ends the walk at the first
    // string that runs past the object, however large the count claims to be.
    case K::StringArray:
        if (!object.ReadU32(at, count)) return false;
        size = 4;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t length = 0;
            if (!object.ReadU32(at + size, length)) return false;
            size += 4 + uint64_t(length) + AlignedStringPadding(length);
            if (!object.Contains(at, size)) return false;
        }
        return true;
    }
    return false;
}

}  // namespace

const char* FontFieldName(FontField field) {
    // Indexed by FontField, so the order must follow the enum exactly, and a new field needs its
    // name at the same place. The type tree reader also matches fields by these names; a misspelt
    // one would turn its field into Kept. Count has no entry and must not be passed.
    static const char* const kNames[] = {
        "m_Name", "m_AsciiStartOffset", "m_FontCountX", "m_FontCountY", "m_Kerning", "m_LineSpacing",
        "m_PerCharacterKerning", "m_CharacterSpacing", "m_CharacterPadding", "m_ConvertCase", "m_DefaultMaterial",
        "m_CharacterRects", "m_Texture", "m_KerningValues", "m_GridFont", "m_PixelScale", "m_FontData", "m_FontSize",
        "m_Ascent", "m_DefaultStyle", "m_FontNames", "m_FallbackFonts", "m_FontRenderingMode", "m_Tracking",
        "m_Descent", "m_UseLegacyBoundsCalculation", "m_ShouldRoundAdvanceValue", "a field the fonts tool keeps"};
    return kNames[static_cast<int>(field)];
}

// The result points into the static table, so it stays valid and is not to be freed. "2021.3.44f1"
// matches "2021." in the last row, while "2017.1" matches no prefix and is refused.
const FontLayout* FontLayoutFor(const CStringA& engineVersion, CStringA& cause) {
    for (const FontLayout& layout : kLayouts)
        for (const char* const* prefix = layout.row.versionPrefixes; *prefix; ++prefix)
            if (StartsWith(engineVersion, *prefix)) return &layout;
    if (StartsWith(engineVersion, "0.")) {
        cause = "the file names no engine version (" + engineVersion + "), so its Font layout is not known";
        return nullptr;
    }
    // The versions are spelled out by hand here and must be kept in step with the rows of
    // kLayouts.
    cause = "the Font layout of engine " + engineVersion +
            " is not known here (only 3.5, 4.3 to 4.6, 5.3 to 5.6, 2017.3 and 2018.1 to 6000.x)";
    return nullptr;
}

// For a layout read from a type tree the name belongs to that layout, so the pointer must not be
// kept longer than the layout.
const char* FontLayoutName(const FontLayout& layout) { return layout.row.name; }

bool FontLayoutIsWholeObject(const FontLayout& layout) { return layout.row.wholeObject; }

const FontLayout* FontLayoutOfFile(const SerializedFile& file, CStringA& cause) {
    if (file.Header().version != 9 && file.BigEndian()) {
        cause = "its objects are big-endian, which the fonts tool does not read";
        return nullptr;
    }
    const FontLayout* layout = FontLayoutFor(file.EngineVersion(), cause);
    // The version stamp and the file format must agree: format 9 goes with the rows that are not
    // replaced whole, every other format with those that are. A file of format 9 stamped
    // "2021.3.44f1" finds a row but is refused here.
    if (layout && FontLayoutIsWholeObject(*layout) != (file.Header().version != 9)) {
        cause.Format("a file of format %u stamped engine %s: its Font layout is not known here",
                     static_cast<unsigned>(file.Header().version), file.EngineVersion().GetString());
        return nullptr;
    }
    return layout;
}

std::shared_ptr<const FontLayout> FontLayoutOfFileOrTree(const SerializedFile& file, CStringA& cause) {
    // The row lives in the static table, so the shared pointer gets a deleter that does nothing.
    if (const FontLayout* row = FontLayoutOfFile(file, cause)) return std::shared_ptr<const FontLayout>(row, [](const FontLayout*) {});
    // A tree would not help with big-endian objects; the cause already says why they are refused.
    if (file.Header().version != 9 && file.BigEndian()) return nullptr;
    std::vector<ClassTypeTree> trees;
    CStringA treeCause;
    // 128 is the class id of Font. Where the trees do not read or hold none for it, the cause
    // stays the one the table gave, and treeCause is dropped.
    const TypeTreeNode* tree = ReadTypeTrees(file, trees, treeCause) ? FindTypeTree(trees, 128) : nullptr;
    if (!tree) return nullptr;
    std::shared_ptr<const FontLayout> layout = FontLayoutFromTree(*tree, file, treeCause);
    // Both reasons are given when the tree is refused too. When it serves, cause still holds the
    // table's refusal, so callers must go by the pointer and not by an empty cause.
    if (!layout) cause += "; " + treeCause;
    return layout;
}

// Walks the steps in order, each field beginning where the one before it ended. On failure the
// fields measured so far remain filled in, so the result is to be used only when this returns
// true.
bool ReadFontFields(const ImageView& object, const FontLayout& layout, FontFields& fields, CStringA& cause) {
    fields = FontFields();
    // Only a pointer is kept: a layout held by a shared pointer must outlive the fields read by
    // it.
    fields.layout = &layout;
    uint64_t at = 0;
    for (uint32_t i = 0; i < layout.row.stepCount; ++i) {
        const FieldStep& step = layout.row.steps[i];
        uint64_t size = 0;
        // The offset is checked before it is narrowed to 32 bits; a wrapped one would read again
        // from near the object's start.
        if (at > 0xFFFFFFFFu || !StepSize(object, layout.row, step, static_cast<uint32_t>(at), fields, size)) {
            cause = CStringA("the object does not read as a Font of engine ") + layout.row.name + ": " +
                    FontFieldName(step.field) + " runs past its end";
            return false;
        }
        // m_Name begins at offset 0, the same value an absent field has, which is why Has looks at
        // the size. Steps of kind Kept share one slot, so only the last of them remains there.
        fields.at[static_cast<int>(step.field)] = static_cast<uint32_t>(at);
        fields.size[static_cast<int>(step.field)] = static_cast<uint32_t>(size);
        at += size;
    }
    // Bytes left over mean the layout is wrong even though every field fitted. An object with two
    // bools at its end, read by the 2017.3 row with its one, leaves 1 byte and is refused.
    if (at != object.Size()) {
        cause.Format("the object does not read as a Font of engine %s: %u bytes follow its last field",
                     layout.row.name, static_cast<unsigned>(object.Size() - at));
        return false;
    }
    return true;
}
