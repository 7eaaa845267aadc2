// The walk over the object table and what every class shares: the name field
// and the file name formed from it.
#include "ObjectPlanner.h"

#include "ObjectFields.h"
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
        ImageView object;
        if (!m_file.ObjectBytes(plan.info, object)) {
            m_error.Format("object %u: its data lies outside the file", static_cast<unsigned>(index));
            return false;
        }
        PlanObject(plan, object);
        plans.push_back(plan);
    }
    MarkEntriesAfterBrokenText(plans);
    return true;
}

void ObjectPlanner::PlanObject(ObjectPlan& plan, const ImageView& object) const {
    const ObjectClass& objectClass = ClassOfObject(plan.info.typeId, object);
    plan.kind = objectClass.kind;
    switch (plan.kind) {
    case ObjectKind::Texture: return PlanTexture(plan, object);
    case ObjectKind::TextAsset:
    case ObjectKind::Shader: return PlanText(plan, object);
    case ObjectKind::Font: return PlanFont(plan, object);
    case ObjectKind::TextBox: return PlanTextBox(plan, object);
    case ObjectKind::Other: break;
    }
    PlanWholeObject(plan, object);
}

// The name field as the repacker reads it. False when no file can be written
// for the object; the plan then says why.
bool ObjectPlanner::ReadName(ObjectPlan& plan, const ImageView& object, uint32_t& nameFieldSize) const {
    NameField field;
    if (!ReadNameField(object, field)) {
        NotWritten(plan, "its name field runs past the object's end");
        return false;
    }
    plan.name = field.name;
    plan.hasName = true;
    nameFieldSize = field.size;
    CStringA fileName = NamedReplacementName(plan.index, plan.name, ClassOfKind(plan.kind));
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

bool ZeroBytes(const ImageView& object, uint32_t offset, uint32_t length) {
    ImageView bytes;
    if (!object.Part(offset, length, bytes)) return false;
    for (uint32_t i = 0; i < length; ++i)
        if (*bytes.At(i) != 0) return false;
    return true;
}
