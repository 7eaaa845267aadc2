/*
 * Locates the text, the optional path name and the bytes after them by reading the string lengths
 * and computing the rest. Both overloads share one walk; the in-memory one wraps its view as a
 * source of lengths. Before each test reach is set to the failure it would mean, so an early
 * return already carries the right answer.
 */
#include "TextObjectFields.h"

#include "ObjectFields.h"

namespace {
class LengthsInMemory : public StoredLengths {
public:
    explicit LengthsInMemory(const ImageView& object) : m_object(object) {}
    bool ReadU32(uint64_t offset, uint32_t& value) override { return m_object.ReadU32(offset, value); }

private:
    // Held by reference, so the view must outlive this object.
    const ImageView& m_object;
};
}  // namespace

TextObjectFields ReadTextObjectFields(const ImageView& object, uint32_t nameFieldSize, bool pathName) {
    LengthsInMemory lengths(object);
    return ReadTextObjectFields(lengths, object.Size(), nameFieldSize, pathName);
}

// Each length is read only once the object is known to hold it.
TextObjectFields ReadTextObjectFields(StoredLengths& object, uint64_t objectSize, uint32_t nameFieldSize,
                                      bool hasPathName) {
    TextObjectFields fields;
    if (uint64_t(nameFieldSize) + 4 > objectSize || !object.ReadU32(nameFieldSize, fields.textLength)) return fields;
    fields.textOffset = nameFieldSize + 4;

    fields.reach = TextFieldsReach::TextCut;
    // Summed in 64 bits, so a huge stored length cannot wrap round and pass. With a name field of
    // 12 and a length of 5, the text starts at 16 and ends at 21; an object of 20 bytes is
    // TextCut.
    const uint64_t textEnd = uint64_t(fields.textOffset) + fields.textLength;
    if (textEnd > objectSize) return fields;

    fields.reach = TextFieldsReach::PaddingCut;
    const uint64_t pathName = textEnd + AlignedStringPadding(fields.textLength);
    if (pathName > objectSize) return fields;
    fields.pathNameOffset = static_cast<uint32_t>(pathName);
    // pathNameLength stays 0 here, so PlanText's test for an empty last string passes.
    if (!hasPathName) {
        fields.reach = TextFieldsReach::Whole;
        fields.furtherOffset = fields.pathNameOffset;
        fields.furtherLength = static_cast<uint32_t>(objectSize - pathName);
        return fields;
    }

    fields.reach = TextFieldsReach::NoPathNameLength;
    if (pathName + 4 > objectSize || !object.ReadU32(pathName, fields.pathNameLength)) return fields;

    fields.reach = TextFieldsReach::PathNameCut;
    const uint64_t further = pathName + 4 + fields.pathNameLength + AlignedStringPadding(fields.pathNameLength);
    if (further > objectSize) return fields;

    fields.reach = TextFieldsReach::Whole;
    fields.furtherOffset = static_cast<uint32_t>(further);
    fields.furtherLength = static_cast<uint32_t>(objectSize - further);
    return fields;
}
