#pragma once
// What the listing and the strings export call an object: the engine's name
// of its class, the class name of a script object's script (read from the
// MonoScript it points to, in the same file or in a file that the file lists
// among its external files: inside a bundle another serialized file of the
// bundle, else a file of the same folder, else, where the siblings search
// there, a serialized file inside another bundle of that folder), and a
// component's game object's name; and any object such a reference names,
// read whole with its file's trees (a string table's shared keys). Every
// read is bounds-checked; what cannot be found is empty.
#include "Bytes.h"
#include "CFile.h"
#include "CString.h"
#include "MetadataImage.h"
#include "TypeTree.h"

#include <map>
#include <memory>
#include <vector>

// The engine's name of a class, such as "TextMesh"; null for one not known here.
const char* EngineClassName(int32_t classId);
// The class name of an object: by its type id, or "MonoBehaviour" for a
// script object; "-" when not known.
const char* ObjectClassName(const ObjectInfo& info);

// The paths of the external files that the metadata lists after the object
// table, in order: file id i names the (i-1)th. False when the list does not
// fit in the metadata.
bool ReadExternalFilePaths(const SerializedFile& file, std::vector<CStringA>& paths);

// The name of a game object (class 1), from its stored bytes in a file of
// that layout; empty when they hold none.
CStringA GameObjectName(const ImageView& gameObject, const EngineLayout& layout = FormatNineLayout());
const int32_t kGameObjectClassId = 1;

// The serialized files beside one inside its bundle, by their inner names.
class SiblingFiles {
public:
    virtual ~SiblingFiles() {}
    // The inner file of that name, open to read and owned by this object;
    // null where the bundle holds no serialized file of that name.
    virtual CFile* Find(const CStringA& name) = 0;
    // The serialized file of that name inside another bundle beside the
    // file, looked for last (after a plain file of that name); null where
    // none is searched or holds it.
    virtual CFile* FindBeside(const CStringA& name) {
        (void)name;
        return nullptr;
    }
};

class ObjectNaming {
public:
    // file: the parsed header and metadata of assetFile, found at assetPath;
    // siblings, for a file inside a bundle, the bundle's other inner files.
    ObjectNaming(const SerializedFile& file, CFile& assetFile, const CStringA& assetPath,
                 SiblingFiles* siblings = nullptr);
    ~ObjectNaming();

    // "Namespace.ClassName" of the script of a script object: through its
    // type's script type where the file lists one, else from the script
    // reference among its first bytes; empty when the script cannot be found.
    CStringA ScriptClassOf(const ObjectInfo& info, const ImageView& objectStart);
    // The name of the game object that a component (whose first field points
    // to it) belongs to, where the game object is in the same file.
    CStringA GameObjectNameOf(const ImageView& objectStart);

    // The object that a reference of this file names (file id 0: this file;
    // else an external file, found as a script's MonoScript is), read whole,
    // with the type trees of the file it is in. False, with why, where the
    // file cannot be found or read, holds no such object, or the object is
    // larger than limit.
    struct Referenced {
        ObjectInfo info;
        Bytes bytes;
        const std::vector<ClassTypeTree>* trees = nullptr;
    };
    bool ReadReferenced(int32_t fileId, int64_t pathId, uint32_t limit, Referenced& object, CStringA& why);

private:
    struct Source;
    Source* SourceFor(int32_t fileId);
    CStringA ReadScriptClass(Source& source, int64_t pathId);
    CStringA ScriptClassAt(int32_t fileId, int64_t pathId);
    // A reference (file id, path id) at offset in an object of this file.
    bool ReadPointer(const ImageView& object, uint32_t offset, int32_t& fileId, int64_t& pathId) const;

    std::unique_ptr<Source> m_self;
    std::map<int32_t, std::unique_ptr<Source>> m_external;  // by file id; null where it cannot be read
    std::map<std::pair<int32_t, int64_t>, CStringA> m_scriptClasses;  // by file id and path id
    std::vector<CStringA> m_externalPaths;
    CStringA m_folder;
    SiblingFiles* m_siblings;
};
