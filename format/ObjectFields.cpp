/*
 * Reads name and text-box fields out of an object's bytes, reorders pixel channels and finds the
 * marks in text files. The functions share nothing but constants, and the two field readers add up
 * sizes in 64 bits so that a huge stored length cannot wrap round and seem to fit.
 */
#include "ObjectFields.h"

#include <algorithm>
#include <cstring>

const char kTextBoxFileName[] = "txt.txtbox";
const unsigned char kTextBoxSeparatorStart[3] = {'[', '3', 'd'};
const char kTextBoxSeparator[] = "[3d:next]\r\n";
static_assert(sizeof kTextBoxSeparator - 1 == kTextBoxSeparatorSize, "the separator the exporter writes is whole");
const unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
const char kBigEndianTextureCause[] =
    "its asset file is big-endian (a console build's), whose texture data is laid out for the console, not as a "
    "DDS file holds it";

namespace {
const int32_t kFormatRGB24 = 3;
const int32_t kFormatARGB32 = 5;

void ReverseGroups(unsigned char* pixels, uint64_t length, uint32_t groupSize) {
    // A length of 10 with groups of 3 reverses bytes 0 to 8 and leaves byte 9.
    for (uint64_t at = 0; at + groupSize <= length; at += groupSize) std::reverse(pixels + at, pixels + at + groupSize);
}
}  // namespace

bool ReadNameField(const ImageView& object, NameField& field) {
    uint32_t length;
    if (!object.ReadU32(0, length)) return false;
    // For a 5-byte name this is 4 + 5 + 3 = 12. If that does not fit, field is left untouched.
    uint64_t size = 4ull + length + AlignedStringPadding(length);
    if (size > object.Size()) return false;
    field.name = CStringA(reinterpret_cast<const char*>(object.At(4)), static_cast<int>(length));
    field.size = static_cast<uint32_t>(size);
    return true;
}

void ReorderPixels(int32_t textureFormat, unsigned char* pixels, uint64_t length) {
    if (textureFormat == kFormatRGB24) ReverseGroups(pixels, length, 3);
    if (textureFormat == kFormatARGB32) ReverseGroups(pixels, length, 4);
}

bool IsTextBox(int32_t typeId, const ImageView& object) {
    int32_t marker;
    // The read must succeed before marker is compared, as it holds no value until then.
    return typeId < 0 && object.ReadI32(kTextBoxMarkerOffset, marker) && marker == kTextBoxMarker;
}

TextBoxText ReadTextBoxText(const ImageView& object) { return ReadTextBoxText(object, object.Size()); }

TextBoxText ReadTextBoxText(const ImageView& objectStart, uint64_t objectSize) {
    TextBoxText text;
    if (kTextBoxTextField + 4 > objectSize || !objectStart.ReadU32(kTextBoxTextField, text.length)) return text;
    text.offset = kTextBoxTextField + 4;
    text.reach = TextBoxReach::TextCut;
    uint64_t end = uint64_t(text.offset) + text.length + AlignedStringPadding(text.length);
    // The end is measured against objectSize because objectStart may hold only the first bytes. A
    // 5-byte text starts at 28 and its padded field ends at 36; an object of 35 bytes gives
    // TextCut, with fieldEnd still 0.
    if (end > objectSize) return text;
    text.reach = TextBoxReach::Whole;
    text.fieldEnd = static_cast<uint32_t>(end);
    return text;
}

bool FindTextBoxSeparator(const unsigned char* bytes, size_t size, size_t start, size_t& at) {
    // Adding on the left avoids size - 3, which would wrap for a shorter buffer.
    for (size_t i = start; i + sizeof kTextBoxSeparatorStart <= size; ++i)
        if (std::memcmp(bytes + i, kTextBoxSeparatorStart, sizeof kTextBoxSeparatorStart) == 0) {
            at = i;
            return true;
        }
    return false;
}

bool StartsWithByteOrderMark(const unsigned char* bytes, uint64_t length) {
    return length >= sizeof kByteOrderMark && std::memcmp(bytes, kByteOrderMark, sizeof kByteOrderMark) == 0;
}
