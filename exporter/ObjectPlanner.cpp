// The walk over the object table and what every class shares: the name field
// and the file name formed from it.
#include "ObjectPlanner.h"

#include "ReplacementName.h"

namespace {
// The longest name that common file systems hold, in bytes.
const int kLongestFileName = 255;

// Characters that a Windows file name cannot hold. The game and its repacker
// run on Windows, so such a name is never written, on any system.
bool HoldsWindowsForbiddenCharacter(const CStringA& name) {
    for (int i = 0; i < name.GetLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20) return true;
        switch (c) {
        case '<': case '>': case '"': case '|': case '?': case '*': return true;
        default: break;
        }
    }
    return false;
}
}  // namespace

const char* KindName(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::TextAsset: return "TextAsset";
    case ObjectKind::Shader: return "Shader";
    case ObjectKind::Font: return "Font";
    case ObjectKind::Texture: return "Texture2D";
    case ObjectKind::TextBox: return "text box";
    case ObjectKind::Other: break;
    }
    return "other";
}

void Written(ObjectPlan& plan, uint64_t offset, uint32_t length) {
    plan.verdict = Verdict::Exact;
    plan.contentOffset = offset;
    plan.contentLength = length;
}

void NotWritten(ObjectPlan& plan, const char* note) {
    plan.verdict = Verdict::NotWritten;
    plan.note = note;
}

void NotExact(ObjectPlan& plan, const char* note) {
    plan.verdict = Verdict::NotExact;
    plan.note = note;
}

bool ObjectPlanner::PlanAll(std::vector<ObjectPlan>& plans) {
    plans.clear();
    plans.reserve(m_file.ObjectCount());
    for (uint32_t index = 0; index < m_file.ObjectCount(); ++index) {
        ObjectPlan plan;
        plan.index = index;
        plan.info = m_file.ReadObjectInfo(index);
        if (!m_file.ObjectInImage(plan.info)) {
            m_error.Format("object %u: its data lies outside the file", static_cast<unsigned>(index));
            return false;
        }
        PlanObject(plan);
        plans.push_back(plan);
    }
    MarkEntriesAfterBrokenText(plans);
    return true;
}

void ObjectPlanner::PlanObject(ObjectPlan& plan) const {
    switch (plan.info.typeId) {
    case 28: plan.kind = ObjectKind::Texture; return PlanTexture(plan);
    case 48: plan.kind = ObjectKind::Shader; return PlanText(plan);
    case 49: plan.kind = ObjectKind::TextAsset; return PlanText(plan);
    case 128: plan.kind = ObjectKind::Font; return PlanFont(plan);
    default: return PlanOther(plan);
    }
}

// The name field as the repacker reads it. False when no file can be written
// for the object; the plan then says why.
bool ObjectPlanner::ReadName(ObjectPlan& plan, uint32_t& nameFieldSize) const {
    const uint32_t size = plan.info.byteSize;
    uint32_t length = size >= 4 ? U32At(plan, 0) : 0;
    uint64_t fieldSize = 4ull + length + AlignedStringPadding(length);
    if (size < 4 || fieldSize > size) {
        NotWritten(plan, "its name field runs past the object's end");
        return false;
    }
    m_file.ReadCountedString(ObjectStart(plan) + 4, length, plan.name);
    plan.hasName = true;
    nameFieldSize = static_cast<uint32_t>(fieldSize);
    CStringA fileName = NamedReplacementName(plan.index, plan.name, plan.info.typeId);
    if (!IsPlainFileName(fileName)) {
        NotWritten(plan, "its name holds '/', '\\', ':' or a NUL byte, so the repacker looks for no file");
        return false;
    }
    plan.fileName = fileName;
    if (HoldsWindowsForbiddenCharacter(plan.name)) {
        NotWritten(plan, "its name holds a character that Windows file names cannot hold");
        return false;
    }
    if (fileName.GetLength() > kLongestFileName) {
        NotWritten(plan, "its file name would be longer than file systems allow");
        return false;
    }
    return true;
}

uint32_t ObjectPlanner::U32At(const ObjectPlan& plan, uint64_t objectOffset) const {
    uint32_t value = 0;
    m_file.Image().ReadU32LE(ObjectStart(plan) + objectOffset, value);
    return value;
}

bool ObjectPlanner::ZeroBytes(uint64_t offset, uint32_t length) const {
    for (uint32_t i = 0; i < length; ++i)
        if (*m_file.Image().At(offset + i) != 0) return false;
    return true;
}
