#include "TextObjectFields.h"

#include "ObjectFields.h"

TextObjectFields ReadTextObjectFields(const ImageView& object, uint32_t nameFieldSize) {
    TextObjectFields fields;
    if (!object.ReadU32LE(nameFieldSize, fields.textLength)) return fields;
    fields.textOffset = nameFieldSize + 4;

    fields.reach = TextFieldsReach::TextCut;
    const uint64_t textEnd = uint64_t(fields.textOffset) + fields.textLength;
    if (textEnd > object.Size()) return fields;

    fields.reach = TextFieldsReach::PaddingCut;
    const uint64_t pathName = textEnd + AlignedStringPadding(fields.textLength);
    if (pathName > object.Size()) return fields;
    fields.pathNameOffset = static_cast<uint32_t>(pathName);

    fields.reach = TextFieldsReach::NoPathNameLength;
    if (!object.ReadU32LE(pathName, fields.pathNameLength)) return fields;

    fields.reach = TextFieldsReach::PathNameCut;
    const uint64_t further = pathName + 4 + fields.pathNameLength + AlignedStringPadding(fields.pathNameLength);
    if (further > object.Size()) return fields;

    fields.reach = TextFieldsReach::Whole;
    fields.furtherOffset = static_cast<uint32_t>(further);
    fields.furtherLength = static_cast<uint32_t>(object.Size() - further);
    return fields;
}
