#include "TextObjectFields.h"

namespace {
// A 32-bit field at an object offset, read only when it lies inside the object
// (and so inside the image).
bool ReadObjectField(const ImageView& image, uint64_t objectStart, uint32_t objectSize, uint64_t offset,
                     uint32_t& value) {
    return offset + 4 <= objectSize && image.ReadU32LE(objectStart + offset, value);
}
}  // namespace

TextObjectFields ReadTextObjectFields(const ImageView& image, uint64_t objectStart, uint32_t objectSize,
                                      uint32_t nameFieldSize) {
    TextObjectFields fields;
    if (!ReadObjectField(image, objectStart, objectSize, nameFieldSize, fields.textLength)) return fields;
    fields.textOffset = nameFieldSize + 4;

    fields.reach = TextFieldsReach::TextCut;
    const uint64_t textEnd = uint64_t(fields.textOffset) + fields.textLength;
    if (textEnd > objectSize) return fields;

    fields.reach = TextFieldsReach::PaddingCut;
    const uint64_t pathName = textEnd + AlignedStringPadding(fields.textLength);
    if (pathName > objectSize) return fields;
    fields.pathNameOffset = static_cast<uint32_t>(pathName);

    fields.reach = TextFieldsReach::NoPathNameLength;
    if (!ReadObjectField(image, objectStart, objectSize, pathName, fields.pathNameLength)) return fields;

    fields.reach = TextFieldsReach::PathNameCut;
    const uint64_t further = pathName + 4 + fields.pathNameLength + AlignedStringPadding(fields.pathNameLength);
    if (further > objectSize) return fields;

    fields.reach = TextFieldsReach::Whole;
    fields.furtherOffset = static_cast<uint32_t>(further);
    fields.furtherLength = static_cast<uint32_t>(objectSize - further);
    return fields;
}
