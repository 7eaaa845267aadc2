#pragma once
// Where the fields that the rules, the listing and the strings read lie in
// the engine's classes, by the engine that wrote the file: one row per range
// of engines, beside the one table of classes (ObjectClasses). A file of
// format 9 takes the first row whatever its engine stamp.
#include <cstdint>

struct EngineLayout {
    const char* firstEngine;          // the range begins with this engine
    uint32_t pointerSize;             // a reference: int32 file id, then a 32- or 64-bit path id
    // MonoBehaviour: m_GameObject, m_Enabled (a byte aligned to 4), m_Script, m_Name.
    uint32_t scriptPointerOffset;
    uint32_t scriptNameOffset;
    uint32_t scriptPropertiesHashSize;  // MonoScript's m_PropertiesHash, after m_ExecutionOrder
    uint32_t componentEntrySize;      // an item of GameObject's m_Component
    bool textAssetPathName;           // TextAsset's third string, m_PathName
    bool shaderSource;                // shaders carry their source text (the .code rule)
    bool fontRule;                    // the .font rule knows this layout (textures: TextureLayouts)
};

// The layout of a file of that format written by that engine. A later file
// stamped with no version ("0.0.0") takes the layout of its format's first engine.
const EngineLayout& LayoutOfEngine(uint32_t format, const char* engineVersion);
// The engine whose layouts a later file takes: its stamp, or for a file
// stamped with no version ("0.0.0") its format's first engine.
const char* EngineOfFile(uint32_t format, const char* engineVersion);
// The layout of the engines 3.5 to 4.7 (format 9).
const EngineLayout& FormatNineLayout();
// Whether engine version a is older than b, by major, minor and patch number.
bool EngineOlder(const char* a, const char* b);
