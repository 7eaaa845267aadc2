/*
 * Finds the strings inside one asset file's objects and builds what a PO entry says about each of
 * them: context, text and comment lines. Open has to succeed first, because it creates the naming
 * and table-key helpers that later calls dereference. For each object, Locate fills a plan, Read
 * turns that plan into a view of the whole object and its strings, and the naming and describing
 * methods work from those three results. The free functions at the end judge or format a single
 * string and keep no state.
 */
#include "AssetStrings.h"

#include "FileReadAt.h"
#include "Utf8.h"
#include "ObjectFields.h"

// The header's extern declaration gives this constant external linkage; a const array is otherwise
// local to its own source file.
const char kFoundByScanComment[] =
    "found by the scan, not by a type tree: check that it is a text before translating it";

const char kIdentifierComment[] = "a name that identifies something, not a text that players read: it can stay untranslated";

namespace {
// Plain range tests keep the locale out of it, and bytes above 127, negative where char is signed,
// fall outside every range.
bool IsIdentifierCharacter(char c) {
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A stored string is a four-byte length followed by that many bytes: a length of 5 at offset 12
// puts the text at 16 to 20. The sum is made in 64 bits so that an offset near the 32-bit limit
// cannot wrap past the range check. A string that does not fit gives an empty result.
CStringA StringField(const ImageView& object, uint32_t offset) {
    uint32_t length;
    if (!object.ReadU32(offset, length) || !object.Contains(offset + 4ull, length)) return CStringA();
    return CStringA(reinterpret_cast<const char*>(object.At(offset + 4)), static_cast<int>(length));
}

// The object's own name: a script's m_Name, or the top-level m_Name its tree
// shows; else that of the game object it belongs to.
CStringA OwnName(const ObjectPlan& plan, const ImageView& object, const ObjectStrings& found, const EngineLayout& layout) {
    // The layout gives the offset, so a script's name is found even when no strings were.
    if (IsScriptObject(plan.info)) return StringField(object, layout.scriptNameOffset);
    if (plan.info.typeId == kGameObjectClassId) return GameObjectName(object, layout);
    // Named objects (materials, meshes, clips) begin with their m_Name.
    for (const StoredString& string : found.strings)
        if (found.byTypeTree ? string.where == "m_Name" : string.offset == 0) return StringField(object, string.offset);
    return CStringA();
}
}  // namespace

bool AssetStrings::Open(Failure& failure) {
    CStringA cause;
    if (!m_metadata.Load(m_assetFile, cause)) {
        // Running out of memory is not the asset file's doing, so that failure names no file.
        failure = Failure(m_metadata.OutOfMemory() ? FileRole::None : FileRole::AssetFile, cause);
        return false;
    }
    // A file whose trees do not read has none to go by: the scan serves.
    if (!ReadTypeTrees(m_metadata.File(), m_trees, cause)) m_trees.clear();
    // The key finder is built on the naming object, so this one must exist first.
    m_naming.reset(new ObjectNaming(m_metadata.File(), m_assetFile, m_assetPath, m_siblings));
    m_tableKeys.reset(new StringTableKeys(*m_naming));
    return true;
}

bool AssetStrings::Locate(uint32_t index, ObjectPlan& plan, Failure& failure) {
    const SerializedFile& file = m_metadata.File();
    plan = ObjectPlan();
    plan.index = index;
    plan.info = file.ReadObjectInfo(index);
    CStringA cause;
    // Checked before the offset is used for a view.
    if (!file.ObjectInFile(plan.info)) {
        cause.Format("object %u: its data lies outside the file", static_cast<unsigned>(index));
        failure = Failure(FileRole::AssetFile, cause);
        return false;
    }
    // A text box is told by its mark at offset 16; every other class by its type id.
    const uint32_t deciding = kTextBoxMarkerOffset + 4;
    // Only a negative type id needs bytes to decide, and never more than the object has: with the
    // mark at 16, a 12-byte object is viewed for 12 bytes and a 500-byte one for 20.
    const uint32_t length = plan.info.typeId >= 0 ? 0 : plan.info.byteSize < deciding ? plan.info.byteSize : deciding;
    ImageView start;
    if (!m_window.View(file.ObjectOffset(plan.info), length, start, cause)) {
        failure = Failure(FileRole::AssetFile, cause);
        return false;
    }
    plan.kind = ClassOfObject(plan.info.typeId, start.InOrder(file.ObjectsBigEndian()), file.Layout()).kind;
    return true;
}

bool AssetStrings::Read(const ObjectPlan& plan, ImageView& object, ObjectStrings& found, Failure& failure) {
    CStringA cause;
    if (!m_window.View(m_metadata.File().ObjectOffset(plan.info), plan.info.byteSize, object, cause)) {
        failure = Failure(FileRole::AssetFile, cause);
        return false;
    }
    // The byte order is set on the caller's view before the search, since string lengths are read
    // through it, here and in later calls.
    object = object.InOrder(m_metadata.File().ObjectsBigEndian());
    found = FindObjectStrings(m_trees, plan.info, object, m_metadata.File().Layout());
    return true;
}

CStringA AssetStrings::NameOf(const ObjectPlan& plan, const ImageView& object, const ObjectStrings& found) {
    CStringA name = OwnName(plan, object, found, m_metadata.File().Layout());
    // A game object's own name is the last resort for it; it is not looked up as a component of
    // another.
    if (name.IsEmpty() && plan.info.typeId != kGameObjectClassId) name = m_naming->GameObjectNameOf(object);
    return name;
}

std::vector<std::string> AssetStrings::Describe(const ObjectPlan& plan, const ImageView& object,
                                                const ObjectStrings& found) {
    CStringA name = NameOf(plan, object, found);
    std::string line = ObjectClassName(plan.info);
    if (!name.IsEmpty()) line += std::string(" \"") + name.GetString() + "\"";
    if (IsScriptObject(plan.info)) {
        CStringA script = m_naming->ScriptClassOf(plan.info, object);
        line += script.IsEmpty() ? std::string(", script not found") : std::string(", script ") + script.GetString();
    }
    // The class line comes first; a note from the search follows only when there is one.
    std::vector<std::string> lines{line};
    if (!found.note.IsEmpty()) lines.push_back(found.note.GetString());
    return lines;
}

StringTableKeys::TableKeys AssetStrings::TableKeysOf(const ObjectPlan& plan, const ImageView& object,
                                                     const ObjectStrings& found) {
    // The tree serves only when the strings themselves were found by it; otherwise, or when no
    // tree is found, the result is the default one.
    const TypeTreeNode* tree = found.byTypeTree && IsScriptObject(plan.info) ? TypeTreeOf(m_trees, plan.info) : nullptr;
    return tree ? m_tableKeys->KeysOf(*tree, object) : StringTableKeys::TableKeys();
}

std::string TableKeyComment(const StringTableKeys::TableKeys& keys, const StoredString& string) {
    uint32_t index;
    if (!keys.isTable || !TableEntryIndex(string.where, index)) return std::string();
    auto key = keys.keyOfEntry.find(index);
    if (key != keys.keyOfEntry.end()) return "key \"" + key->second + "\"";
    return std::string("key not found: ") + keys.missing.GetString();
}

std::string StringContext(const ObjectPlan& plan, const StoredString& string) {
    char numbers[40];
    // Forty bytes suffice: ten digits, a colon, twenty characters for the lowest 64-bit number, a
    // colon and the NUL make 33. Index 12, path id -5 and "m_Text" give "12:-5:m_Text".
    std::snprintf(numbers, sizeof numbers, "%u:%lld:", static_cast<unsigned>(plan.index),
                  static_cast<long long>(plan.info.pathId));
    return numbers + std::string(string.where.GetString(), string.where.GetLength());
}

std::string StoredText(const ImageView& object, const StoredString& string) {
    // The offset is that of the length field, hence the 4. Nothing is checked here: the string
    // must have been found in these same bytes.
    return std::string(reinterpret_cast<const char*>(object.At(string.offset + 4)), string.length);
}

// A NUL byte is valid UTF-8, so it needs a search of its own.
bool FitsPoFile(const std::string& text) { return IsUtf8(text) && text.find('\0') == std::string::npos; }

bool OnlyIdentifies(const std::string& text, const std::string& objectName) {
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) return true;
    if (!objectName.empty() && text == objectName) return true;
    // A lone "_" has already been accepted above, so the size test turns away empty text before
    // its first character is read. "_MainTex" goes on to pass, while "_Main Tex" fails at the
    // space.
    if (text.size() < 2 || text[0] != '_') return false;
    for (char c : text)
        if (!IsIdentifierCharacter(c)) return false;
    return true;
}
