/*
 * Converts between offsets into the built-in strings and their text by walking the table and
 * adding up lengths. No offset is stored, so the order and spelling of the table are the data:
 * inserting, removing or changing the length of a string shifts all that follow, and files would
 * then resolve to wrong names. New strings belong at the end.
 */
#include "CommonStrings.h"

#include <cstring>

namespace {
// The engine's built-in strings of type trees, in their order: a name's offset
// into them is the sum of the lengths + 1 of the strings before it. The table
// grows with the engine; these are the strings up to 6000.2.
const char* const kCommonStrings[] = {
    "AABB",
    "AnimationClip",
    "AnimationCurve",
    "AnimationState",
    "Array",
    "Base",
    "BitField",
    "bitset",
    "bool",
    "char",
    "ColorRGBA",
    "Component",
    "data",
    "deque",
    "double",
    "dynamic_array",
    "FastPropertyName",
    "first",
    "float",
    "Font",
    "GameObject",
    "Generic Mono",
    "GradientNEW",
    "GUID",
    "GUIStyle",
    "int",
    "list",
    "long long",
    "map",
    "Matrix4x4f",
    "MdFour",
    "MonoBehaviour",
    "MonoScript",
    "m_ByteSize",
    "m_Curve",
    "m_EditorClassIdentifier",
    "m_EditorHideFlags",
    "m_Enabled",
    "m_ExtensionPtr",
    "m_GameObject",
    "m_Index",
    "m_IsArray",
    "m_IsStatic",
    "m_MetaFlag",
    "m_Name",
    "m_ObjectHideFlags",
    "m_PrefabInternal",
    "m_PrefabParentObject",
    "m_Script",
    "m_StaticEditorFlags",
    "m_Type",
    "m_Version",
    "Object",
    "pair",
    "PPtr<Component>",
    "PPtr<GameObject>",
    "PPtr<Material>",
    "PPtr<MonoBehaviour>",
    "PPtr<MonoScript>",
    "PPtr<Object>",
    "PPtr<Prefab>",
    "PPtr<Sprite>",
    "PPtr<TextAsset>",
    "PPtr<Texture>",
    "PPtr<Texture2D>",
    "PPtr<Transform>",
    "Prefab",
    "Quaternionf",
    "Rectf",
    "RectInt",
    "RectOffset",
    "second",
    "set",
    "short",
    "size",
    "SInt16",
    "SInt32",
    "SInt64",
    "SInt8",
    "staticvector",
    "string",
    "TextAsset",
    "TextMesh",
    "Texture",
    "Texture2D",
    "Transform",
    "TypelessData",
    "UInt16",
    "UInt32",
    "UInt64",
    "UInt8",
    "unsigned int",
    "unsigned long long",
    "unsigned short",
    "vector",
    "Vector2f",
    "Vector3f",
    "Vector4f",
    "m_ScriptingClassIdentifier",
    "Gradient",
    "Type*",
    "int2_storage",
    "int3_storage",
    "BoundsInt",
    "m_CorrespondingSourceObject",
    "m_PrefabInstance",
    "m_PrefabAsset",
    "FileSize",
    "Hash128",
    "RenderingLayerMask",
    "fixed_array",
    "EntityId",
};
}  // namespace

// "AABB" lies at 0, "AnimationClip" at 0 + 5 = 5 and "AnimationCurve" at 5 + 14 = 19. Offset 19
// thus gives "AnimationCurve", while 7 falls inside a string and gives null. The result points to
// a literal, so the caller must not free it.
const char* CommonString(uint32_t offset) {
    uint32_t at = 0;
    for (const char* s : kCommonStrings) {
        if (at == offset) return s;
        at += uint32_t(std::strlen(s)) + 1;
        // The sums only grow, so once one has passed the offset no later string can begin there.
        if (at > offset) return nullptr;
    }
    return nullptr;
}

// The reverse walk: "AnimationCurve" gives 19. The match is exact, including case, and offset is
// left alone when the text is not in the table. The result lacks kCommonStringFlag.
bool CommonStringOffset(const char* text, uint32_t& offset) {
    uint32_t at = 0;
    for (const char* s : kCommonStrings) {
        if (std::strcmp(s, text) == 0) {
            offset = at;
            return true;
        }
        at += uint32_t(std::strlen(s)) + 1;
    }
    return false;
}
