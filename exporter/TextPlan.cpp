// Text assets and shaders (name, text, last string) and fonts (name, 36 kept
// bytes, the rest). The repacker rebuilds a text object as its name, the text
// and an empty last string, so only objects of exactly that shape come back.
#include "ObjectPlanner.h"

#include <cstring>

namespace {
const uint32_t kFontKeptBytes = 36;
const unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
}  // namespace

void ObjectPlanner::PlanText(ObjectPlan& plan) const {
    uint32_t nameSize;
    if (!ReadName(plan, nameSize)) return;
    const uint32_t size = plan.info.byteSize;
    if (size - nameSize < 4) return NotWritten(plan, "the object ends before its text");
    const uint32_t length = U32At(plan, nameSize);
    if (length > size - nameSize - 4) return NotWritten(plan, "its text runs past the object's end");
    const uint64_t text = ObjectStart(plan) + nameSize + 4;
    Written(plan, text, length);

    // The repacker drops a leading byte-order mark from an .xml file; one more
    // in front keeps a stored one.
    if (plan.kind == ObjectKind::TextAsset && length >= 3 &&
        std::memcmp(m_file.Image().At(text), kByteOrderMark, sizeof kByteOrderMark) == 0) {
        plan.prefix.assign(kByteOrderMark, kByteOrderMark + 3);
        plan.note = "the text begins with a byte-order mark, so the file begins with two";
    }

    const uint32_t padding = AlignedStringPadding(length);
    const uint64_t afterText = uint64_t(nameSize) + 4 + length + padding;
    if (afterText > size) return NotExact(plan, "the object ends inside the text's padding");
    if (!ZeroBytes(text + length, padding)) return NotExact(plan, "the text's padding bytes are not zero");
    if (afterText + 4 > size) return NotExact(plan, "the object ends before its last string");
    if (U32At(plan, afterText) != 0) return NotExact(plan, "its last string is not empty");
    if (afterText + 4 < size) return NotExact(plan, "bytes follow its last string");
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
