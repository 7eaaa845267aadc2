// Text assets and shaders (name, text, last string, further fields) and fonts
// (name, 36 kept bytes, the rest). The repacker rebuilds a text object as its
// name, the text, an empty last string and the stored fields after it, so only
// objects of exactly that shape come back.
#include "ObjectFields.h"
#include "ObjectPlanner.h"
#include "TextObjectFields.h"

void ObjectPlanner::PlanText(ObjectPlan& plan, const ImageView& object) const {
    uint32_t nameSize;
    if (!ReadName(plan, object, nameSize)) return;
    const bool pathName = plan.kind != ObjectKind::TextAsset || m_file.Layout().textAssetPathName;
    const TextObjectFields fields = ReadTextObjectFields(object, nameSize, pathName);
    if (fields.reach == TextFieldsReach::NoTextLength) return NotWritten(plan, "the object ends before its text");
    if (fields.reach == TextFieldsReach::TextCut) return NotWritten(plan, "its text runs past the object's end");
    const uint32_t length = fields.textLength;
    Written(plan, FileOffset(plan, fields.textOffset), length);

    // The repacker drops a leading byte-order mark from such a file; one more
    // in front keeps a stored one.
    if (ClassOfKind(plan.kind).dropsByteOrderMark && StartsWithByteOrderMark(object.At(fields.textOffset), length)) {
        plan.prefix.assign(kByteOrderMark, kByteOrderMark + sizeof kByteOrderMark);
        plan.note = "the text begins with a byte-order mark, so the file begins with two";
    }

    if (fields.reach == TextFieldsReach::PaddingCut) return NotExact(plan, "the object ends inside the text's padding");
    if (!ZeroBytes(object, fields.textOffset + length, AlignedStringPadding(length)))
        return NotExact(plan, "the text's padding bytes are not zero");
    if (fields.reach == TextFieldsReach::NoPathNameLength) return NotExact(plan, "the object ends before its last string");
    if (fields.reach == TextFieldsReach::PathNameCut) return NotExact(plan, "its last string runs past the object's end");
    if (fields.pathNameLength != 0) return NotExact(plan, "its last string is not empty");
}

void ObjectPlanner::PlanFont(ObjectPlan& plan, const ImageView& object) const {
    uint32_t nameSize;
    if (!ReadName(plan, object, nameSize)) return;
    if (plan.info.byteSize - nameSize < kFontKeptBytes) {
        plan.fileName.Empty();
        return NotWritten(plan, "the object is shorter than its name and 36 kept bytes, so the repacker looks for no file");
    }
    Written(plan, FileOffset(plan, nameSize + kFontKeptBytes), plan.info.byteSize - nameSize - kFontKeptBytes);
}
