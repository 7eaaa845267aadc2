#pragma once
// A Font object rebuilt around a new font file, and the replacement file the
// repacker reads for it.
#include "Bytes.h"
#include "FontLayout.h"

// The object with its font data the new font file, every other field as stored.
Bytes WithFontData(const ImageView& object, const FontFields& fields, const Bytes& font);
// The .font file that makes the repacker write newObject in place of the
// stored one: what follows the name field and the 36 bytes the rule keeps.
// False when those bytes differ between the two (the rule could not write it).
bool DotFontFile(const ImageView& stored, const Bytes& newObject, uint32_t nameFieldSize, Bytes& file);
