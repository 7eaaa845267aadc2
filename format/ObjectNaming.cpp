/*
 * Turns the class ids and object references stored in a serialized file into readable names, or
 * into the bytes of the object referred to. A reference is a file id and a path id: the file id is
 * resolved to an opened and parsed file, whose path id index then gives the table entry of the
 * object to read. Resolved files, path id indexes, type trees and script class names are filled in
 * on first use and kept, failures included, so repeated references cost one lookup. The objects
 * handed to the constructor are held by pointer and must outlive the naming object.
 */
#include "ObjectNaming.h"

#include "FileReadAt.h"
#include "ObjectFields.h"
#include "ObjectStrings.h"

namespace {
// The names are string literals, so a pointer returned by a lookup stays valid for the whole run.
struct KnownClass {
    int32_t id;
    const char* name;
};
// The engine's class numbers, as its serialized files store them.
const KnownClass kKnownClasses[] = {
    {1, "GameObject"}, {2, "Component"}, {4, "Transform"}, {8, "Behaviour"}, {12, "ParticleAnimator"},
    {15, "EllipsoidParticleEmitter"}, {20, "Camera"}, {21, "Material"}, {23, "MeshRenderer"},
    {25, "Renderer"}, {26, "ParticleRenderer"}, {27, "Texture"}, {28, "Texture2D"}, {29, "SceneSettings"},
    {30, "GraphicsSettings"}, {33, "MeshFilter"}, {41, "OcclusionPortal"}, {43, "Mesh"}, {45, "Skybox"},
    {47, "QualitySettings"}, {48, "Shader"}, {49, "TextAsset"}, {50, "Rigidbody2D"}, {54, "Rigidbody"},
    {55, "PhysicsManager"}, {56, "Collider"}, {57, "Joint"}, {58, "CircleCollider2D"}, {59, "HingeJoint"},
    {60, "PolygonCollider2D"}, {61, "BoxCollider2D"}, {62, "PhysicsMaterial2D"}, {64, "MeshCollider"},
    {65, "BoxCollider"}, {68, "EdgeCollider2D"}, {72, "ComputeShader"}, {74, "AnimationClip"},
    {78, "TagManager"}, {81, "AudioListener"}, {82, "AudioSource"}, {83, "AudioClip"}, {84, "RenderTexture"},
    {89, "Cubemap"}, {90, "Avatar"}, {91, "AnimatorController"}, {92, "GUILayer"}, {93, "RuntimeAnimatorController"},
    {94, "ScriptMapper"}, {95, "Animator"}, {96, "TrailRenderer"}, {98, "DelayedCallManager"},
    {102, "TextMesh"}, {104, "RenderSettings"}, {108, "Light"}, {109, "CGProgram"}, {110, "BaseAnimationTrack"},
    {111, "Animation"}, {114, "MonoBehaviour"}, {115, "MonoScript"}, {116, "MonoManager"}, {117, "Texture3D"},
    {119, "Projector"}, {120, "LineRenderer"}, {121, "Flare"}, {122, "Halo"}, {123, "LensFlare"},
    {124, "FlareLayer"}, {126, "NavMeshProjectSettings"}, {127, "HaloLayer"}, {128, "Font"},
    {129, "PlayerSettings"}, {130, "NamedObject"}, {131, "GUITexture"}, {132, "GUIText"}, {133, "GUIElement"},
    {134, "PhysicMaterial"}, {135, "SphereCollider"}, {136, "CapsuleCollider"}, {137, "SkinnedMeshRenderer"},
    {138, "FixedJoint"}, {141, "BuildSettings"}, {142, "AssetBundle"}, {143, "CharacterController"},
    {144, "CharacterJoint"}, {145, "SpringJoint"}, {146, "WheelCollider"}, {147, "ResourceManager"},
    {148, "NetworkView"}, {149, "NetworkManager"}, {150, "PreloadData"}, {152, "MovieTexture"},
    {153, "ConfigurableJoint"}, {154, "TerrainCollider"}, {156, "TerrainData"}, {157, "LightmapSettings"},
    {158, "WebCamTexture"}, {159, "EditorSettings"}, {162, "EditorUserSettings"}, {164, "AudioReverbFilter"},
    {165, "AudioHighPassFilter"}, {166, "AudioChorusFilter"}, {167, "AudioReverbZone"}, {168, "AudioEchoFilter"},
    {169, "AudioLowPassFilter"}, {170, "AudioDistortionFilter"}, {180, "AudioBehaviour"}, {181, "AudioFilter"},
    {182, "WindZone"}, {183, "Cloth"}, {184, "SubstanceArchive"}, {185, "ProceduralMaterial"},
    {186, "ProceduralTexture"}, {191, "OffMeshLink"}, {192, "OcclusionArea"}, {193, "Tree"},
    {194, "NavMeshObsolete"}, {195, "NavMeshAgent"}, {196, "NavMeshSettings"}, {197, "LightProbesLegacy"},
    {198, "ParticleSystem"}, {199, "ParticleSystemRenderer"}, {205, "LODGroup"}, {206, "BlendTree"},
    {207, "Motion"}, {208, "NavMeshObstacle"}, {210, "TerrainInstance"}, {212, "SpriteRenderer"},
    {213, "Sprite"}, {214, "CachedSpriteAtlas"}, {215, "ReflectionProbe"}, {218, "Terrain"},
    {220, "LightProbeGroup"}, {221, "AnimatorOverrideController"}, {222, "CanvasRenderer"}, {223, "Canvas"},
    {224, "RectTransform"}, {225, "CanvasGroup"}, {226, "BillboardAsset"}, {227, "BillboardRenderer"},
    {228, "SpeedTreeWindAsset"}, {229, "AnchoredJoint2D"}, {230, "Joint2D"}, {231, "SpringJoint2D"},
    {232, "DistanceJoint2D"}, {233, "HingeJoint2D"}, {234, "SliderJoint2D"}, {235, "WheelJoint2D"},
    {238, "NavMeshData"}, {240, "AudioMixer"}, {241, "AudioMixerController"}, {243, "AudioMixerGroupController"},
    {244, "AudioMixerEffectController"}, {245, "AudioMixerSnapshotController"}, {246, "PhysicsUpdateBehaviour2D"},
    {247, "ConstantForce2D"}, {248, "Effector2D"}, {249, "AreaEffector2D"}, {250, "PointEffector2D"},
    {251, "PlatformEffector2D"}, {252, "SurfaceEffector2D"}, {258, "LightProbes"}, {271, "SampleClip"},
    {272, "AudioMixerSnapshot"}, {273, "AudioMixerGroup"}, {290, "AssetBundleManifest"},
    {1001, "Prefab"}, {1002, "EditorExtensionImpl"}, {1003, "AssetImporter"}, {1011, "AvatarMask"},
};

enum : uint32_t {
    // Same number as the MonoScript row of the table; a script reference that leads to an object
    // of another type gives no class name.
    kMonoScriptClassId = 115,
    kExternalGuidSize = 16,
    // The most of an object read for a name: names are short, and a longer one is not shown.
    kNameReadLimit = 64 * 1024,
};

// Reads a length-prefixed string and moves at past its padding, so that the next field can be read
// from there. A length of 5 takes 4 + 5 + 3 = 12 bytes. On failure at and text stay as they were.
// The padding itself is not checked against the end: a string may close the object, and a later
// read from beyond it fails on its own bounds check.
bool ReadAligned(const ImageView& bytes, uint64_t& at, CStringA& text) {
    uint32_t length;
    if (!bytes.ReadU32(at, length) || !bytes.Contains(at + 4, length)) return false;
    text = CStringA(reinterpret_cast<const char*>(bytes.At(at + 4)), static_cast<int>(length));
    at += 4ull + length + AlignedStringPadding(length);
    return true;
}

// Keeps the trailing separator, so that a file name can be appended directly: "data/level0" gives
// "data/". Both slash kinds count, and a path with neither gives an empty folder.
CStringA FolderOf(const CStringA& path) {
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '/' || path[i] == '\\') cut = i;
    return cut < 0 ? CStringA() : path.Left(cut + 1);
}

// In "archive:/CAB-x/CAB-x" the folder is the first 15 characters, which leaves "CAB-x". A path
// that ends in a separator gives an empty name.
CStringA LastComponent(const CStringA& path) {
    CStringA folder = FolderOf(path);
    return path.Mid(folder.GetLength());
}
}  // namespace

// A linear search, so the table's rows need no particular order; null leaves the choice of a
// fallback to the caller.
const char* EngineClassName(int32_t classId) {
    for (const KnownClass& known : kKnownClasses)
        if (known.id == classId) return known.name;
    return nullptr;
}

const char* ObjectClassName(const ObjectInfo& info) {
    // Tested before the table, so a script object gets this name whatever type id it carries.
    if (IsScriptObject(info)) return "MonoBehaviour";
    const char* name = EngineClassName(info.typeId);
    return name ? name : "-";
}

// On failure paths may still hold the entries read before the bad one, so a caller that gets false
// should drop them, as the constructor does.
bool ReadExternalFilePaths(const SerializedFile& file, std::vector<CStringA>& paths) {
    paths.clear();
    // The later formats' reader has read them with the rest of the metadata.
    if (file.Format().treeForm == TreeForm::Blob) {
        paths = file.ExternalPaths();
        return true;
    }
    const ImageView& image = file.Image();
    // The upper bound for the list: the object data behind the metadata could also hold NUL bytes
    // that would pass for string ends.
    const uint64_t metadataEnd = kHeaderSize + uint64_t(file.Header().metadataSize);
    // The list has no stored offset of its own; it starts right after the last object table entry.
    // The product is taken in 64 bits so that a large object count cannot wrap.
    uint64_t at = file.TableOffset() + uint64_t(file.ObjectCount()) * kObjectInfoSize;
    uint32_t count;
    if (!image.ReadU32LE(at, count)) return false;
    at += 4;
    // Each entry: a reserved string, a GUID, a type, and the path.
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t length;
        if (at >= metadataEnd || !image.FindNul(at, length)) return false;
        // Skips the reserved string with its NUL, the 16-byte GUID and the 4-byte type. With an
        // empty reserved string that is 0 + 1 + 16 + 4 = 21 bytes.
        at += length + 1 + kExternalGuidSize + 4;
        CStringA path;
        // The path's closing NUL must itself lie inside the metadata, so a path that runs on into
        // the object data is refused.
        if (!image.FindNul(at, length) || at + length >= metadataEnd) return false;
        paths.push_back(CStringA(reinterpret_cast<const char*>(image.At(at)), static_cast<int>(length)));
        at += length + 1;
    }
    return true;
}

// One file whose objects are looked up by path id.
struct ObjectNaming::Source {
    CFile ownFile;
    // Points to the caller's file, to a file owned by the siblings, or to ownFile; only the last
    // is closed with this Source.
    CFile* file = nullptr;
    MetadataImage ownMetadata;
    // Points either to the caller's parsed file or into ownMetadata, so a Source must not be
    // copied or moved; it is held through a unique_ptr for that reason.
    const SerializedFile* parsed = nullptr;
    std::map<int64_t, uint32_t> indexOfPathId;
    bool indexed = false;

    // Only when a name is first looked for: most files are listed or
    // exported without one.
    void IndexObjects() {
        if (indexed) return;
        // Should a path id occur twice in the table, the later entry replaces the earlier one.
        for (uint32_t i = 0; i < parsed->ObjectCount(); ++i) indexOfPathId[parsed->ReadObjectInfo(i).pathId] = i;
        indexed = true;
    }
    // The first bytes of the object of that path id and class.
    bool ReadObject(int64_t pathId, int32_t typeId, Bytes& bytes) {
        ObjectInfo info;
        CStringA cause;
        // The type is compared before any bytes are read, so a reference to an object of another
        // class costs no file access. The cause is dropped, since the callers answer with an empty
        // name.
        return Find(pathId, info, cause) && info.typeId == typeId && ReadStart(info, kNameReadLimit, bytes, cause);
    }
    // Fills info from the object table and checks that the data lies in the file, so ReadStart can
    // follow on success. When only that check fails, info has already been overwritten.
    bool Find(int64_t pathId, ObjectInfo& info, CStringA& why) {
        IndexObjects();
        auto found = indexOfPathId.find(pathId);
        if (found == indexOfPathId.end()) {
            why.Format("the file holds no object of path id %lld", static_cast<long long>(pathId));
            return false;
        }
        info = parsed->ReadObjectInfo(found->second);
        if (parsed->ObjectInFile(info)) return true;
        why = "the object's data lies outside its file";
        return false;
    }
    bool ReadStart(const ObjectInfo& info, uint32_t limit, Bytes& bytes, CStringA& cause) {
        // An object longer than limit is cut without an error; a field beyond the cut then fails
        // its bounds check in the caller. An object of zero bytes succeeds without touching the
        // file.
        bytes.resize(info.byteSize < limit ? info.byteSize : limit);
        return bytes.empty() || ReadFileAt(*file, parsed->ObjectOffset(info), uint32_t(bytes.size()), bytes.data(), cause);
    }
    const std::vector<ClassTypeTree>& Trees() {
        CStringA cause;
        // A file whose trees do not read has none to go by.
        if (!treesRead && !ReadTypeTrees(*parsed, trees, cause)) trees.clear();
        // Set after a failed read too, so the trees are tried once per file. The returned
        // reference stays good as long as this Source lives.
        treesRead = true;
        return trees;
    }
    std::vector<ClassTypeTree> trees;
    bool treesRead = false;
};

ObjectNaming::ObjectNaming(const SerializedFile& file, CFile& assetFile, const CStringA& assetPath,
                           SiblingFiles* siblings)
    : m_self(new Source), m_folder(FolderOf(assetPath)), m_siblings(siblings) {
    // The file's own Source borrows the caller's open file and parsed metadata, so ownFile and
    // ownMetadata stay unused in it.
    m_self->file = &assetFile;
    m_self->parsed = &file;
    // A partly read list is dropped whole: file ids other than 0 then resolve to nothing, while
    // references inside this file still work.
    if (!ReadExternalFilePaths(file, m_externalPaths)) m_externalPaths.clear();
}

// Defined here because the header only declares Source, and destroying the unique_ptrs needs its
// full definition.
ObjectNaming::~ObjectNaming() {}

// File id 0 is this file and id i is entry i - 1 of the external paths, so with 3 paths the ids 1
// to 3 are valid. The returned pointer is owned by this object and stays valid as long as it does,
// since map entries are never removed.
ObjectNaming::Source* ObjectNaming::SourceFor(int32_t fileId) {
    if (fileId == 0) return m_self.get();
    if (fileId < 0 || size_t(fileId) > m_externalPaths.size()) return nullptr;
    auto found = m_external.find(fileId);
    if (found != m_external.end()) return found->second.get();
    // By its last name ("archive:/CAB-x/CAB-x" names the inner file CAB-x):
    // another inner file of the bundle, else a file of the same folder, which
    // for a game holds them all, else an inner file of another bundle there
    // (Addressables keep a build's bundles in one folder).
    std::unique_ptr<Source> source(new Source);
    const CStringA name = LastComponent(m_externalPaths[fileId - 1]);
    CFile* sibling = m_siblings ? m_siblings->Find(name) : nullptr;
    CStringA cause;
    if (sibling) {
        source->file = sibling;
    } else if (source->ownFile.Open(m_folder + name, CFile::modeRead | CFile::shareDenyWrite)) {
        source->file = &source->ownFile;
    } else if (m_siblings) {
        source->file = m_siblings->FindBeside(name);
    }
    // The metadata must load as well as the file be found; otherwise the Source is discarded,
    // which also closes ownFile if it was opened.
    if (source->file && source->ownMetadata.Load(*source->file, cause))
        source->parsed = &source->ownMetadata.File();
    else
        source.reset();
    // Taken before the move, which empties source. A null is stored as well, so a file that cannot
    // be found or parsed is not searched for again.
    Source* result = source.get();
    m_external[fileId] = std::move(source);
    return result;
}

// MonoScript: m_Name, m_ExecutionOrder, m_PropertiesHash, m_ClassName, m_Namespace.
CStringA ObjectNaming::ReadScriptClass(Source& source, int64_t pathId) {
    Bytes bytes;
    if (!source.ReadObject(pathId, kMonoScriptClassId, bytes)) return CStringA();
    const ImageView script = source.parsed->ObjectView(bytes.data(), bytes.size());
    uint64_t at = 0;
    CStringA name, className, nameSpace;
    if (!ReadAligned(script, at, name)) return CStringA();
    // Skips the 4-byte execution order and the properties hash, whose size depends on the engine's
    // layout.
    at += 4 + source.parsed->Layout().scriptPropertiesHashSize;
    if (!ReadAligned(script, at, className) || !ReadAligned(script, at, nameSpace)) return CStringA();
    return nameSpace.IsEmpty() ? className : nameSpace + "." + className;
}

// The 4-byte file id comes first and the path id directly after it. In an 8-byte pointer the path
// id is 32 bits and is sign-extended, so a negative id matches the 64-bit keys of the index;
// otherwise it takes 8 bytes.
bool ObjectNaming::ReadPointer(const ImageView& object, uint32_t offset, int32_t& fileId, int64_t& pathId) const {
    if (!object.ReadI32(offset, fileId)) return false;
    if (m_self->parsed->Layout().pointerSize == 8) {
        int32_t narrow;
        if (!object.ReadI32(offset + 4, narrow)) return false;
        pathId = narrow;
        return true;
    }
    uint64_t wide;
    if (!object.ReadU64(offset + 4, wide)) return false;
    pathId = static_cast<int64_t>(wide);
    return true;
}

CStringA ObjectNaming::ScriptClassOf(const ObjectInfo& info, const ImageView& objectStart) {
    const std::vector<ScriptTypeReference>& scripts = m_self->parsed->ScriptTypes();
    // An index outside the list, negative ones included, means that the file names no script type
    // for this object, and the pointer in its bytes decides.
    if (info.scriptTypeIndex >= 0 && size_t(info.scriptTypeIndex) < scripts.size()) {
        const ScriptTypeReference& script = scripts[size_t(info.scriptTypeIndex)];
        CStringA className = ScriptClassAt(script.fileIndex, script.localId);
        // An empty result is not final: the object's own script reference is tried next.
        if (!className.IsEmpty()) return className;
    }
    int32_t fileId;
    int64_t pathId;
    if (!ReadPointer(objectStart, m_self->parsed->Layout().scriptPointerOffset, fileId, pathId)) return CStringA();
    return ScriptClassAt(fileId, pathId);
}

// Many objects share one script, so the answer is kept by file id and path id. Empty answers are
// kept too, which spares another search for a script that cannot be read.
CStringA ObjectNaming::ScriptClassAt(int32_t fileId, int64_t pathId) {
    const std::pair<int32_t, int64_t> key(fileId, pathId);
    auto known = m_scriptClasses.find(key);
    if (known != m_scriptClasses.end()) return known->second;
    Source* source = SourceFor(fileId);
    CStringA className = source ? ReadScriptClass(*source, pathId) : CStringA();
    m_scriptClasses[key] = className;
    return className;
}

CStringA ObjectNaming::GameObjectNameOf(const ImageView& objectStart) {
    int32_t fileId;
    int64_t pathId;
    // The component's first field is its game object pointer, hence offset 0. A nonzero file id is
    // not followed.
    if (!ReadPointer(objectStart, 0, fileId, pathId) || fileId != 0) return CStringA();
    Bytes bytes;
    if (!m_self->ReadObject(pathId, kGameObjectClassId, bytes)) return CStringA();
    return GameObjectName(m_self->parsed->ObjectView(bytes.data(), bytes.size()), m_self->parsed->Layout());
}

// GameObject: m_Component (a count, then a class id and a pointer each, or
// from engine 5.5 the pointer alone), m_Layer, m_Name.
CStringA GameObjectName(const ImageView& gameObject, const EngineLayout& layout) {
    uint32_t components;
    CStringA name;
    if (!gameObject.ReadU32(0, components)) return CStringA();
    // Skips the count, the entries and the 4-byte layer. With 2 components of 12 bytes each the
    // name starts at 4 + 24 + 4 = 32. In 64 bits a damaged, huge count gives an offset past the
    // object, where the read fails and the name is empty.
    uint64_t at = 4 + uint64_t(components) * layout.componentEntrySize + 4;
    return ReadAligned(gameObject, at, name) ? name : CStringA();
}

bool ObjectNaming::ReadReferenced(int32_t fileId, int64_t pathId, uint32_t limit, Referenced& object, CStringA& why) {
    Source* source = SourceFor(fileId);
    if (!source) {
        // Separates an id that has no entry in the list from a listed file that could not be found
        // or loaded. File id 0 never gets here, so the index fileId - 1 below is in range.
        if (fileId < 0 || size_t(fileId) > m_externalPaths.size())
            why.Format("file id %d names none of the file's %u external files", static_cast<int>(fileId),
                       static_cast<unsigned>(m_externalPaths.size()));
        else
            why = "its file " + m_externalPaths[fileId - 1] +
                  " is neither in the bundle nor beside it (in the folder or in a bundle there)";
        return false;
    }
    if (!source->Find(pathId, object.info, why)) return false;
    // Checked before reading, because ReadStart would silently cut the object at limit, while the
    // caller is promised the whole of it.
    if (object.info.byteSize > limit) {
        why.Format("the object is %u bytes, more than the %u read for it", static_cast<unsigned>(object.info.byteSize),
                   static_cast<unsigned>(limit));
        return false;
    }
    if (!source->ReadStart(object.info, limit, object.bytes, why)) return false;
    // Points into the Source kept by this object, so the trees must not be used after it is
    // destroyed. The list is empty when the file's trees cannot be read, which does not make the
    // call fail.
    object.trees = &source->Trees();
    return true;
}
