/*
 * Splices a new font file into a stored Font object and cuts the result down to a .font file.
 * WithFontData builds the whole object, and DotFontFile then compares such an object with the
 * stored one, because only the part after the kept bytes goes into the file.
 */
#include "FontReplacement.h"

#include "ObjectFields.h"

#include <cstring>

namespace {
void AppendBytes(Bytes& out, const unsigned char* bytes, size_t length) { out.insert(out.end(), bytes, bytes + length); }

void AppendU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
}  // namespace

Bytes WithFontData(const ImageView& object, const FontFields& fields, const Bytes& font) {
    Bytes out;
    const uint32_t at = fields.At(FontField::FontData), end = fields.End(FontField::FontData);
    AppendBytes(out, object.At(0), at);
    AppendU32(out, static_cast<uint32_t>(font.size()));
    out.insert(out.end(), font.begin(), font.end());
    out.insert(out.end(), AlignedStringPadding(static_cast<uint32_t>(font.size())), 0);
    AppendBytes(out, object.At(end), object.Size() - end);
    return out;
}

bool DotFontFile(const ImageView& stored, const Bytes& newObject, uint32_t nameFieldSize, Bytes& file) {
    const uint32_t kept = nameFieldSize + kFontKeptBytes;
    // The sizes are tested first, so the comparison stays inside both objects.
    if (stored.Size() < kept || newObject.size() < kept || std::memcmp(stored.At(0), newObject.data(), kept) != 0)
        return false;
    file.assign(newObject.begin() + kept, newObject.end());
    return true;
}
