// Text assets and shaders (name, text, last string, further fields) and fonts
// (name, 36 kept bytes, the rest). The repacker rebuilds a text object as its
// name, the text, an empty last string and the stored fields after it, so only
// objects of exactly that shape come back.
#include "ObjectPlanner.h"

#include "TextObjectFields.h"

#include <cstring>

namespace {
const uint32_t kFontKeptBytes = 36;
const unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
}  // namespace

void ObjectPlanner::PlanText(ObjectPlan& plan) const {
    uint32_t nameSize;
    if (!ReadName(plan, nameSize)) return;
    const TextObjectFields fields = ReadTextObjectFields(m_file.Image(), ObjectStart(plan), plan.info.byteSize, nameSize);
    if (fields.reach == TextFieldsReach::NoTextLength) return NotWritten(plan, "the object ends before its text");
    if (fields.reach == TextFieldsReach::TextCut) return NotWritten(plan, "its text runs past the object's end");
    const uint32_t length = fields.textLength;
    const uint64_t text = ObjectStart(plan) + fields.textOffset;
    Written(plan, text, length);

    // The repacker drops a leading byte-order mark from an .xml file; one more
    // in front keeps a stored one.
    if (plan.kind == ObjectKind::TextAsset && length >= 3 &&
        std::memcmp(m_file.Image().At(text), kByteOrderMark, sizeof kByteOrderMark) == 0) {
        plan.prefix.assign(kByteOrderMark, kByteOrderMark + 3);
        plan.note = "the text begins with a byte-order mark, so the file begins with two";
    }

    if (fields.reach == TextFieldsReach::PaddingCut) return NotExact(plan, "the object ends inside the text's padding");
    if (!ZeroBytes(text + length, AlignedStringPadding(length)))
        return NotExact(plan, "the text's padding bytes are not zero");
    if (fields.reach == TextFieldsReach::NoPathNameLength) return NotExact(plan, "the object ends before its last string");
    if (fields.reach == TextFieldsReach::PathNameCut) return NotExact(plan, "its last string runs past the object's end");
    if (fields.pathNameLength != 0) return NotExact(plan, "its last string is not empty");
}

void ObjectPlanner::PlanFont(ObjectPlan& plan) const {
    uint32_t nameSize;
    if (!ReadName(plan, nameSize)) return;
    if (plan.info.byteSize - nameSize < kFontKeptBytes) {
        plan.fileName.Empty();
        return NotWritten(plan, "the object is shorter than its name and 36 kept bytes, so the repacker looks for no file");
    }
    Written(plan, ObjectStart(plan) + nameSize + kFontKeptBytes, plan.info.byteSize - nameSize - kFontKeptBytes);
}
