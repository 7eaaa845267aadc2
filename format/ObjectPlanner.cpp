// The walk over the object table and what every class shares: the name field
// and the file name formed from it.
#include "ObjectPlanner.h"

#include "FileReadAt.h"
#include "ObjectFields.h"
#include "ReplacementName.h"

#include <new>
#include <stdexcept>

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

// Only an object of a negative type id can be a text box, told by the mark at
// its offset 16 (IsTextBox); any other object's type id alone tells its class,
// so its bytes are not read for it.
uint64_t ClassDecidingBytes(int32_t typeId) { return typeId < 0 ? kTextBoxMarkerOffset + 4 : 0; }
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
        if (!PlanOne(index, plan)) return false;
        plans.push_back(plan);
    }
    MarkEntriesAfterBrokenText(plans);
    return true;
}

bool ObjectPlanner::PlanOne(uint32_t index, ObjectPlan& plan) {
    plan = ObjectPlan();
    plan.index = index;
    plan.info = m_file.ReadObjectInfo(index);
    if (!m_file.ObjectInFile(plan.info)) {
        m_error.Format("object %u: its data lies outside the file", static_cast<unsigned>(index));
        return false;
    }
    return PlanObject(plan);
}

// The class first, from as few bytes as tell it, then the bytes its plan reads.
bool ObjectPlanner::PlanObject(ObjectPlan& plan) {
    ImageView object;
    if (!ReadStart(plan, ClassDecidingBytes(plan.info.typeId), object)) return false;
    plan.kind = ClassOfObject(plan.info.typeId, object, m_file.Layout()).kind;
    uint64_t length;
    if (!BytesToPlan(plan, length) || !ReadStart(plan, length, object)) return false;
    switch (plan.kind) {
    case ObjectKind::Texture:
        if (!PlanTexture(plan, object)) return false;
        break;
    case ObjectKind::TextAsset:
    case ObjectKind::Shader: PlanText(plan, object); break;
    case ObjectKind::Font: PlanFont(plan, object); break;
    case ObjectKind::TextBox: PlanTextBox(plan, object); break;
    case ObjectKind::Other: PlanWholeObject(plan, object); break;
    }
    return true;
}

bool ObjectPlanner::NoMemoryFor(const ObjectPlan& plan, uint32_t size) {
    m_error.Format("no memory for the %u bytes of object %u", static_cast<unsigned>(size),
                   static_cast<unsigned>(plan.index));
    return false;
}

bool ObjectPlanner::ReadStart(const ObjectPlan& plan, uint64_t length, ImageView& object) {
    const uint32_t size = static_cast<uint32_t>(length < plan.info.byteSize ? length : plan.info.byteSize);
    // A 32-bit process may not hold the largest objects the format allows.
    try {
        if (m_object.size() < size) m_object.resize(size);
    } catch (const std::bad_alloc&) {
        return NoMemoryFor(plan, size);
    } catch (const std::length_error&) {
        return NoMemoryFor(plan, size);
    }
    object = m_file.ObjectView(m_object.data(), size);
    if (size == 0) return true;
    return ReadFileAt(m_assetFile, m_file.ObjectOffset(plan.info), size, m_object.data(), m_error);
}

// Textures and fonts, which are most of a game's bytes, are read only up to
// the fields their plans look at; the view of that start gives the plans the
// same answers as the whole object, as it holds the fields whenever the
// object does. Text objects and text boxes are read whole: their plans look
// at the text and at what follows it.
bool ObjectPlanner::BytesToPlan(const ObjectPlan& plan, uint64_t& length) {
    length = plan.info.byteSize;
    switch (plan.kind) {
    case ObjectKind::Other:
        if (IsLaterFont(plan)) break;  // its name, which its font file is named by
        length = 0;
        return true;
    case ObjectKind::TextAsset:
    case ObjectKind::Shader:
    case ObjectKind::TextBox: return true;
    case ObjectKind::Font:
    case ObjectKind::Texture: break;
    }
    ImageView nameLength;
    uint32_t nameBytes;
    if (!ReadStart(plan, 4, nameLength)) return false;
    if (!nameLength.ReadU32(0, nameBytes)) return true;
    // The name field: its length, its bytes, zero bytes up to a multiple of 4.
    length = 4ull + nameBytes + AlignedStringPadding(nameBytes);
    // Format 9's fields have a fixed size; a later engine's may hold strings
    // and arrays, which lie within the first bytes read here.
    if (plan.kind == ObjectKind::Texture)
        length += m_file.Format().version == 9 ? uint32_t(kTextureHeaderAfterName) : kLaterTextureFieldsRead;
    return true;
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
