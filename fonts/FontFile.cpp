/*
 * Gathers the Unicode characters that texts use and asks FreeType or HarfBuzz about font bytes
 * held in memory. The character set built from texts and ASCII is the input for the subset, which
 * comes back as bytes of its own. No state is kept between calls: each function opens the library
 * objects it needs and releases them before returning, so the caller's font bytes need to live
 * only for the call.
 */
#include "FontFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-subset.h>
#include <hb.h>

namespace {
// A HarfBuzz face over the bytes, which must outlive it.
hb_face_t* FaceOf(const Bytes& font) {
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    // The face holds its own reference to the blob, so this drops only the local one.
    hb_blob_destroy(blob);
    return face;
}

// The length of the UTF-8 sequence at i and its character; 0 when malformed.
int DecodeUtf8(const std::string& text, size_t i, uint32_t& character) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length; a stray continuation byte matches no case and
    // gives 0. For C3 A9 the length is 2, the lead keeps 0xC3 & 0x1F = 3, and 3 << 6 | 0x29 gives
    // 0xE9.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    character = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next >> 6) != 2) return 0;
        character = character << 6 | (next & 0x3F);
    }
    return length;
}
}  // namespace

void AddCharactersOf(const std::string& text, std::set<uint32_t>& characters) {
    for (size_t i = 0; i < text.size();) {
        uint32_t character = 0;
        const int length = DecodeUtf8(text, i, character);
        if (length == 0) {
            // Moving on by one byte, not by the length the lead promised, lets decoding resume at
            // the next valid lead.
            ++i;
            continue;
        }
        // Control characters such as line breaks are left out.
        if (character >= 0x20) characters.insert(character);
        i += length;
    }
}

void AddPrintableAscii(std::set<uint32_t>& characters) {
    for (uint32_t c = 0x20; c < 0x7F; ++c) characters.insert(c);
}

bool IsFontFile(const Bytes& font, CStringA& cause) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        cause = "FreeType could not start";
        return false;
    }
    FT_Face face;
    const FT_Error error = FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, &face);
    // The face goes before the library that owns it.
    if (error == 0) FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (error == 0) return true;
    cause.Format("not a TrueType or OpenType font (FreeType's error %d)", error);
    return false;
}

unsigned GlyphCount(const Bytes& font) {
    hb_face_t* face = FaceOf(font);
    const unsigned count = hb_face_get_glyph_count(face);
    hb_face_destroy(face);
    return count;
}

std::set<uint32_t> FontCharacters(const Bytes& font) {
    hb_face_t* face = FaceOf(font);
    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(face, set);
    std::set<uint32_t> characters;
    // The invalid value makes hb_set_next start at the smallest member.
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(set, &c);) characters.insert(c);
    hb_set_destroy(set);
    hb_face_destroy(face);
    return characters;
}

bool SubsetFont(const Bytes& font, const std::set<uint32_t>& characters, Bytes& subset, CStringA& cause) {
    hb_face_t* face = FaceOf(font);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) {
        hb_face_destroy(face);
        cause = "out of memory for HarfBuzz's subset";
        return false;
    }
    // This set belongs to the input and is freed with it.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input);
    for (uint32_t c : characters) hb_set_add(unicodes, c);
    hb_face_t* result = hb_subset_or_fail(face, input);
    hb_subset_input_destroy(input);
    hb_face_destroy(face);
    if (!result) {
        cause = "HarfBuzz could not subset the font";
        return false;
    }
    hb_blob_t* blob = hb_face_reference_blob(result);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // The bytes are copied here because the blob and the face behind them are released next.
    subset.assign(data, data + length);
    hb_blob_destroy(blob);
    hb_face_destroy(result);
    if (!subset.empty()) return true;
    cause = "HarfBuzz's subset of the font is empty";
    return false;
}
