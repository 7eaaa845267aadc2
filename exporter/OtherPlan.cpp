// Every other class: whole-object files, and the text boxes whose texts go to
// the one text-box file, where "[3d" ends an entry.
#include "ObjectPlanner.h"

#include "ReplacementName.h"

#include <cstring>

namespace {
const uint32_t kTextBoxMarker = 123;
const uint32_t kTextBoxTextOffset = 24;
const char kSeparatorStart[] = "[3d";
const char kBrokenEntryNote[] = "its text holds \"[3d\", which ends an entry of the text-box file early";

bool HoldsSeparator(const unsigned char* text, uint32_t length) {
    const size_t n = sizeof kSeparatorStart - 1;
    for (uint64_t i = 0; i + n <= length; ++i)
        if (std::memcmp(text + i, kSeparatorStart, n) == 0) return true;
    return false;
}
}  // namespace

void ObjectPlanner::PlanOther(ObjectPlan& plan) const {
    if (plan.info.typeId < 0 && plan.info.byteSize >= 20 && U32At(plan, 16) == kTextBoxMarker) {
        plan.kind = ObjectKind::TextBox;
        return PlanTextBox(plan);
    }
    plan.kind = ObjectKind::Other;
    plan.fileName = WholeObjectReplacementName(plan.index, plan.info.typeId);
    Written(plan, ObjectStart(plan), plan.info.byteSize);
}

// A text box that cannot take a text keeps its own in the repacker and uses
// up no entry, so it gets none.
void ObjectPlanner::PlanTextBox(ObjectPlan& plan) const {
    plan.fileName = kTextBoxFileName;
    const uint32_t size = plan.info.byteSize;
    if (size < kTextBoxTextOffset + 4) return NotWritten(plan, "the object ends before its text");
    const uint32_t length = U32At(plan, kTextBoxTextOffset);
    const uint32_t padding = AlignedStringPadding(length);
    if (28ull + length + padding > size) return NotWritten(plan, "its text runs past the object's end");
    const uint64_t text = ObjectStart(plan) + 28;
    Written(plan, text, length);
    if (HoldsSeparator(m_file.Image().At(text), length)) return NotExact(plan, kBrokenEntryNote);
    if (!ZeroBytes(text + length, padding)) return NotExact(plan, "the text's padding bytes are not zero");
}

// Once an entry ends early, every later text box receives the wrong text.
void ObjectPlanner::MarkEntriesAfterBrokenText(std::vector<ObjectPlan>& plans) const {
    bool broken = false;
    for (ObjectPlan& plan : plans) {
        if (plan.kind != ObjectKind::TextBox || plan.verdict == Verdict::NotWritten) continue;
        if (broken && plan.verdict == Verdict::Exact)
            NotExact(plan, "an earlier text box's text holds \"[3d\", so this one receives the wrong text");
        if (plan.note == kBrokenEntryNote) broken = true;
    }
}
