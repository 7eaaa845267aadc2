#pragma once
// The strings inside the objects of one asset file that have no rule of their
// own, as the strings export writes them and the strings apply reads them:
// the asset file's metadata and plans, then one object at a time, read whole,
// with its strings and what the PO file says about it.
#include "CFile.h"
#include "Failure.h"
#include "MetadataImage.h"
#include "ObjectNaming.h"
#include "ObjectWindow.h"
#include "ObjectPlan.h"
#include "ObjectStrings.h"
#include "StringTableKeys.h"

#include <memory>
#include <string>
#include <vector>

const int32_t kMonoScriptTypeId = 115;

class AssetStrings {
public:
    // siblings: for a file inside a bundle, the bundle's other inner files.
    AssetStrings(CFile& assetFile, const CStringA& assetPath, SiblingFiles* siblings = nullptr)
        : m_assetFile(assetFile), m_assetPath(assetPath), m_siblings(siblings), m_window(assetFile) {}

    // Reads the metadata. False, with the reason.
    bool Open(Failure& failure);
    uint32_t ObjectCount() const { return m_metadata.File().ObjectCount(); }
    const SerializedFile& File() const { return m_metadata.File(); }
    // The object's place and class, told from its first bytes as the
    // repacker tells them. False, with the reason, when the object lies
    // outside the file (the repacker refuses such a file) or cannot be read.
    bool Locate(uint32_t index, ObjectPlan& plan, Failure& failure);

    // Objects with a rule of their own (texts, shaders, fonts, textures, text
    // boxes) keep their own files; only the others carry strings here. A
    // script's MonoScript holds the names by which the engine finds its
    // code, never a text that a player sees.
    static bool CarriesStrings(const ObjectPlan& plan) {
        return plan.kind == ObjectKind::Other && plan.info.typeId != kMonoScriptTypeId;
    }
    // The object's stored bytes, whole, as a view good until the next
    // Locate or Read, and its strings.
    bool Read(const ObjectPlan& plan, ImageView& object, ObjectStrings& found, Failure& failure);
    // The strings of other bytes for the object, such as its rewrite, found as Read finds them.
    ObjectStrings Find(const ObjectPlan& plan, const ImageView& object) const {
        return FindObjectStrings(m_trees, plan.info, object, m_metadata.File().Layout());
    }
    // The object's name as its entries show it: its own, else its game object's.
    CStringA NameOf(const ObjectPlan& plan, const ImageView& object, const ObjectStrings& found);
    // The "#." lines of the object's entries: its class and name, its script's class.
    std::vector<std::string> Describe(const ObjectPlan& plan, const ImageView& object, const ObjectStrings& found);

    // For a localisation string table read by its tree, its entries' keys;
    // for any other object, none (isTable false).
    StringTableKeys::TableKeys TableKeysOf(const ObjectPlan& plan, const ImageView& object, const ObjectStrings& found);

private:
    CFile& m_assetFile;
    CStringA m_assetPath;
    SiblingFiles* m_siblings;
    MetadataImage m_metadata;
    std::vector<ClassTypeTree> m_trees;
    std::unique_ptr<ObjectNaming> m_naming;
    std::unique_ptr<StringTableKeys> m_tableKeys;
    ObjectWindow m_window;
};

// "<index>:<path id>:<where>", the entry's msgctxt.
std::string StringContext(const ObjectPlan& plan, const StoredString& string);
// The stored text of the string.
std::string StoredText(const ImageView& object, const StoredString& string);
// Whether the text can stand in a PO file: valid UTF-8 with no NUL byte.
bool FitsPoFile(const std::string& text);
// The comment line of an entry found by the scan.
extern const char kFoundByScanComment[];
// Whether a stored text is a name that identifies something rather than a
// text that players read: a single ASCII character, a shader property's name
// ("_MainTex"), or the object's own name, which the entry's comment shows.
bool OnlyIdentifies(const std::string& text, const std::string& objectName);
// The comment line of such an entry, which a translator can leave as it is.
extern const char kIdentifierComment[];
// The comment line that names the key of a string table's entry text ("key
// \"menu.back\"", or "key not found: why"); empty for any other string.
std::string TableKeyComment(const StringTableKeys::TableKeys& keys, const StoredString& string);
