/*
 * Supplies the font bytes the tests store and compare; the offsets FieldsOf reads from an object
 * are what FontDataOf and WithoutFontData cut that same object by.
 */
#include "FontTestSupport.h"

#include "ExportTestSupport.h"
#include "FontFile.h"

#include <gtest/gtest.h>

#include <set>

namespace {
#ifdef _WIN32
const char kChineseFont[] = "Z:\\usr\\share\\fonts\\truetype\\wqy\\wqy-microhei.ttc";
#else
const char kChineseFont[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
#endif
}  // namespace

const char kTranslation[] = "你好，世界。再见！";

const Bytes& ChineseFont() {
    static const Bytes font = ReadFileBytes(kChineseFont);
    return font;
}

Bytes DigitsFont() {
    std::set<uint32_t> digits;
    for (uint32_t c = '0'; c <= '9'; ++c) digits.insert(c);
    Bytes font;
    CStringA cause;
    EXPECT_TRUE(SubsetFont(ChineseFont(), digits, font, cause)) << cause.GetString();
    return font;
}

FontFields FieldsOf(const Bytes& object, const std::string& engine) {
    CStringA cause;
    const FontLayout* layout = FontLayoutFor(engine.c_str(), cause);
    EXPECT_NE(layout, nullptr) << cause.GetString();
    FontFields fields;
    // A failed EXPECT does not end the function, so a null layout is tested again before it is
    // dereferenced.
    EXPECT_TRUE(layout && ReadFontFields(ImageView(const_cast<uint8_t*>(object.data()), object.size()), *layout, fields, cause))
        << cause.GetString();
    return fields;
}

Bytes FontDataOf(const Bytes& object, const FontFields& fields) {
    // The field opens with a four-byte length, which is skipped here.
    const size_t at = fields.At(FontField::FontData) + 4;
    return Bytes(object.begin() + at, object.begin() + at + fields.fontDataLength);
}


// The length is cut out along with the data, so objects whose fonts differ in size can still
// compare equal.
Bytes WithoutFontData(const Bytes& object, const FontFields& fields) {
    Bytes out(object.begin(), object.begin() + fields.At(FontField::FontData));
    out.insert(out.end(), object.begin() + fields.End(FontField::FontData), object.end());
    return out;
}

