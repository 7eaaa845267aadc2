// Every other class: whole-object files, and the text boxes whose texts go to
// the one text-box file, where "[3d" ends an entry.
#include "FontLayout.h"
#include "ObjectFields.h"
#include "ObjectPlanner.h"
#include "ReplacementName.h"

#include <cstring>

namespace {
const char kBrokenEntryNote[] = "its text holds \"[3d\", which ends an entry of the text-box file early";

bool HoldsSeparator(const unsigned char* text, uint32_t length) {
    const size_t n = sizeof kTextBoxSeparatorStart;
    for (uint64_t i = 0; i + n <= length; ++i)
        if (std::memcmp(text + i, kTextBoxSeparatorStart, n) == 0) return true;
    return false;
}
}  // namespace

const char kCompiledShaderNote[] =
    "a shader of engine 5.5 on holds compiled programs, no source text: no .code file, only its whole object";

void ObjectPlanner::PlanWholeObject(ObjectPlan& plan, const ImageView& object) const {
    plan.fileName = WholeObjectReplacementName(plan.index, plan.info.typeId);
    Written(plan, FileOffset(plan, 0), plan.info.byteSize);
    if (IsCompiledShader(plan)) plan.note = kCompiledShaderNote;
    NameField name;
    if (IsLaterFont(plan) && ReadNameField(object, name)) {
        plan.name = name.name;
        plan.hasName = true;
    }
    if (IsLaterFont(plan)) plan.note = LaterFontNote(plan);
}

// How a later engine's Font is replaced: its whole object, which the fonts
// tool makes from a font file named as format 9's .font file is, or cannot.
CStringA ObjectPlanner::LaterFontNote(const ObjectPlan& plan) const {
    if (m_fontLayoutKnown < 0) m_fontLayoutKnown = FontLayoutOfFileOrTree(m_file, m_fontLayoutCause) != nullptr;
    const CStringA how = "a Font of engine " + m_file.EngineVersion() + " goes in as its whole object";
    if (!m_fontLayoutKnown) return how + ", which ostrak-export --apply-fonts cannot make: " + m_fontLayoutCause;
    if (!plan.hasName) return how + ": it holds no name, which a font file for ostrak-export --apply-fonts is named by";
    const CStringA dotFont = NamedReplacementName(plan.index, plan.name, ClassOfKind(ObjectKind::Font));
    return how + ", which ostrak-export --apply-fonts makes from " + dotFont.Left(dotFont.GetLength() - 5) +
           ".ttf (or .otf, .ttc)";
}

// A text box that cannot take a text keeps its own in the repacker and uses
// up no entry, so it gets none.
void ObjectPlanner::PlanTextBox(ObjectPlan& plan, const ImageView& object) const {
    plan.fileName = kTextBoxFileName;
    const TextBoxText text = ReadTextBoxText(object);
    if (text.reach == TextBoxReach::NoTextLength) return NotWritten(plan, "the object ends before its text");
    if (text.reach == TextBoxReach::TextCut) return NotWritten(plan, "its text runs past the object's end");
    Written(plan, FileOffset(plan, text.offset), text.length);
    if (HoldsSeparator(object.At(text.offset), text.length)) return NotExact(plan, kBrokenEntryNote);
    if (!ZeroBytes(object, text.offset + text.length, AlignedStringPadding(text.length)))
        return NotExact(plan, "the text's padding bytes are not zero");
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
