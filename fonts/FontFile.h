#pragma once
// TrueType and OpenType font files, in memory: opened by FreeType to tell a
// font from anything else, and cut down to the characters a translation uses
// by HarfBuzz's subset library.
#include "Bytes.h"
#include "CString.h"

#include <cstdint>
#include <set>
#include <string>

// The characters of the texts (UTF-8; a malformed sequence is skipped) and
// printable ASCII, which every font of a game keeps.
void AddCharactersOf(const std::string& text, std::set<uint32_t>& characters);
void AddPrintableAscii(std::set<uint32_t>& characters);

// False, with the reason, for bytes that FreeType does not open as a font
// (the first face of a collection is the one taken).
bool IsFontFile(const Bytes& font, CStringA& cause);
unsigned GlyphCount(const Bytes& font);
// The characters that the font maps to glyphs.
std::set<uint32_t> FontCharacters(const Bytes& font);

// The first face of the font cut down to the characters (those it lacks
// left out) as a font file of its own. False, with the reason, where
// HarfBuzz cannot subset it.
bool SubsetFont(const Bytes& font, const std::set<uint32_t>& characters, Bytes& subset, CStringA& cause);
