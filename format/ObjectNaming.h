#pragma once
// What the listing and the strings export call an object: the engine's name
// of its class, the class name of a script object's script (read from the
// MonoScript it points to, in the same file or in a file of the same folder
// that the file lists among its external files), and a component's game
// object's name. Every read is bounds-checked; what cannot be found is empty.
#include "CFile.h"
#include "CString.h"
#include "MetadataImage.h"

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

class ObjectNaming {
public:
    // file: the parsed header and metadata of assetFile, found at assetPath.
    ObjectNaming(const SerializedFile& file, CFile& assetFile, const CStringA& assetPath);
    ~ObjectNaming();

    // "Namespace.ClassName" of the script of a script object: through its
    // type's script type where the file lists one, else from the script
    // reference among its first bytes; empty when the script cannot be found.
    CStringA ScriptClassOf(const ObjectInfo& info, const ImageView& objectStart);
    // The name of the game object that a component (whose first field points
    // to it) belongs to, where the game object is in the same file.
    CStringA GameObjectNameOf(const ImageView& objectStart);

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
};
