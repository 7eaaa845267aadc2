#pragma once
// What the font tests share: Debian's Chinese font and a small font cut from
// it, a translation's text, and a Font object's fields read by its engine's
// layout.
#include "Bytes.h"
#include "FontLayout.h"

#include <string>

extern const char kTranslation[];

// wqy-microhei, which scripts/setup.sh installs.
const Bytes& ChineseFont();
// A small font of its own for a stored object: the Chinese font's digits.
Bytes DigitsFont();

// The object's fields by the engine's layout; a test failure when it does not read so.
FontFields FieldsOf(const Bytes& object, const std::string& engine);
Bytes FontDataOf(const Bytes& object, const FontFields& fields);
// The object's fields but the font data, as the engine reads them.
Bytes WithoutFontData(const Bytes& object, const FontFields& fields);
