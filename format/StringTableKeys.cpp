/*
 * Pairs the entries of a string table with their text keys by joining two objects on the entry id.
 * KeysOf reads the table by its type tree and follows its file and path id to SharedData, which
 * reads the second object into a map from id to key. Field paths hold the join together: the array
 * index inside a path matches an id with the string of the same element. What SharedData finds is
 * kept per reference, failures included, so tables naming the same object share one read.
 */
#include "StringTableKeys.h"

#include "TypeTreeReader.h"

#include <cstdlib>
#include <cstring>

namespace {
// The shared keys of a large game's table run to a few megabytes.
const uint32_t kSharedDataLimit = 64u << 20;

// Looks at direct children only, not deeper in the tree.
bool HasChild(const TypeTreeNode& node, const char* name) {
    for (const TypeTreeNode& child : node.children)
        if (child.name == name) return true;
    return false;
}

// The fields of an object read by its tree up to and including the one named last.
struct ReadFields {
    std::vector<StoredString> strings;
    std::vector<StoredField> fields;
    bool Read(const TypeTreeNode& tree, const ImageView& object, const char* last, CStringA& why) {
        TypeTreeReader reader(object, strings, fields);
        if (reader.ReadThrough(tree, last)) return true;
        why = reader.Mismatch();
        return false;
    }
};

// Takes integers of 4 or 8 bytes, since ids occur in both widths. A narrow one is sign-extended,
// so a stored -1 stays -1. With any other size, or a failed read, value is left as it was.
bool ReadValue(const ImageView& object, const StoredField& field, int64_t& value) {
    if (field.size == 8) {
        uint64_t wide;
        if (!object.ReadU64(field.offset, wide)) return false;
        value = static_cast<int64_t>(wide);
        return true;
    }
    int32_t narrow;
    if (field.size != 4 || !object.ReadI32(field.offset, narrow)) return false;
    value = narrow;
    return true;
}

// "<array>[<index>].<member>": the index, where the path is one of that array's members.
bool ElementIndex(const CStringA& where, const char* array, const char* member, uint32_t& index) {
    const size_t arrayLength = std::strlen(array);
    const char* text = where.GetString();
    // The bracket must follow at once, or an array whose name merely begins with this one would
    // match too.
    if (std::strncmp(text, array, arrayLength) != 0 || text[arrayLength] != '[') return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(text + arrayLength + 1, &end, 10);
    // No digits leave end where it started. *end is tested before end[1], so a path that stops
    // early is not read past its NUL. The member must be the whole rest: "m_Entries[3].m_Id" gives
    // 3 for m_Id, a path nested deeper does not match.
    if (end == text + arrayLength + 1 || *end != ']' || end[1] != '.' || std::strcmp(end + 2, member) != 0) return false;
    index = static_cast<uint32_t>(value);
    return true;
}

// The m_Id of each element of the array, by its index.
std::map<uint32_t, int64_t> IdsOf(const ImageView& object, const std::vector<StoredField>& fields, const char* array) {
    std::map<uint32_t, int64_t> ids;
    uint32_t index;
    int64_t id;
    for (const StoredField& field : fields)
        if (ElementIndex(field.where, array, "m_Id", index) && ReadValue(object, field, id)) ids[index] = id;
    return ids;
}
}  // namespace

bool TableEntryIndex(const CStringA& where, uint32_t& index) {
    return ElementIndex(where, "m_TableData", "m_Localized", index);
}

StringTableKeys::TableKeys StringTableKeys::KeysOf(const TypeTreeNode& tree, const ImageView& object) {
    TableKeys keys;
    // Both names must be present before anything is read, so other objects are turned away
    // cheaply.
    if (!HasChild(tree, "m_SharedData") || !HasChild(tree, "m_TableData")) return keys;
    ReadFields table;
    CStringA why;
    if (!table.Read(tree, object, "m_TableData", why)) return keys;
    int64_t fileId = 0, pathId = 0;
    bool hasFile = false, hasPath = false;
    for (const StoredField& field : table.fields) {
        if (field.where == "m_SharedData.m_FileID") hasFile = ReadValue(object, field, fileId);
        if (field.where == "m_SharedData.m_PathID") hasPath = ReadValue(object, field, pathId);
    }
    if (!hasFile || !hasPath) return keys;
    // Set only once both halves of the reference are read; from here on a failure is told in
    // missing and the object still counts as a table.
    keys.isTable = true;
    if (pathId == 0) {
        keys.missing = "the table names no shared table data";
        return keys;
    }
    const Shared& shared = SharedData(static_cast<int32_t>(fileId), pathId);
    if (!shared.missing.IsEmpty()) {
        keys.missing = shared.missing;
        return keys;
    }
    // An entry whose id has no key gets no element in keyOfEntry, so that map may have gaps.
    for (const auto& entry : IdsOf(object, table.fields, "m_TableData")) {
        auto key = shared.keyOfId.find(entry.second);
        if (key != shared.keyOfId.end()) keys.keyOfEntry[entry.first] = key->second;
    }
    // Set even when every entry found its key, so look in keyOfEntry first and use this text only
    // for an index absent there.
    keys.missing = "its id is not among the shared table data's entries";
    return keys;
}

const StringTableKeys::Shared& StringTableKeys::SharedData(int32_t fileId, int64_t pathId) {
    const std::pair<int32_t, int64_t> reference(fileId, pathId);
    auto known = m_shared.find(reference);
    if (known != m_shared.end()) return known->second;
    // Inserted before the read, so that each early return below leaves its reason in the cache and
    // the read is not tried again. Elements of a std::map do not move on later insertions, so the
    // returned reference stays good.
    Shared& shared = m_shared[reference];
    ObjectNaming::Referenced object;
    CStringA why;
    if (!m_naming.ReadReferenced(fileId, pathId, kSharedDataLimit, object, why)) {
        shared.missing = "the shared table data cannot be read: " + why;
        return shared;
    }
    const TypeTreeNode* tree = TypeTreeOf(*object.trees, object.info);
    if (!tree || !HasChild(*tree, "m_Entries")) {
        shared.missing = "the object the table names as its shared data has no type tree with m_Entries";
        return shared;
    }
    ImageView view(object.bytes.data(), object.bytes.size());
    ReadFields entries;
    if (!entries.Read(*tree, view, "m_Entries", why)) {
        shared.missing = "the shared table data does not read by its type tree (" + why + ")";
        return shared;
    }
    // Ids and keys come in separate lists, so the ids are gathered by element index first and the
    // keys then looked up against them.
    std::map<uint32_t, int64_t> ids = IdsOf(view, entries.fields, "m_Entries");
    uint32_t index;
    for (const StoredString& key : entries.strings) {
        // Skips strings that are not an element's m_Key, and keys whose element gave no id. The
        // count test also keeps ids[index] below from inserting a zero id.
        if (!ElementIndex(key.where, "m_Entries", "m_Key", index) || !ids.count(index)) continue;
        // The 4 steps over the string's length to its bytes. They are copied, because object.bytes
        // goes away when this method returns. Of two elements with the same id, the later key
        // replaces the earlier.
        shared.keyOfId[ids[index]] =
            std::string(reinterpret_cast<const char*>(view.At(key.offset + 4)), key.length);
    }
    return shared;
}
