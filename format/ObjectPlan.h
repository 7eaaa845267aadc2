#pragma once
// What the exporter makes of one object of an asset file: the replacement file
// that the repacker would look for, where that file's content lies in the
// asset file, and whether exporting and then packing gives the object back.
#include "Bytes.h"
#include "CString.h"
#include "ObjectClasses.h"
#include "ObjectFields.h"
#include "SerializedFile.h"

#include <cstdint>
#include <vector>

enum class Verdict {
    Exact,       // the file is written, and packing it gives the object back byte for byte
    NotExact,    // the file is written, but packing it changes the object (the note says how)
    NotWritten,  // no file is written, so the repacker copies the object unchanged
};

struct ObjectPlan {
    uint32_t index = 0;
    ObjectInfo info{};
    ObjectKind kind = ObjectKind::Other;
    bool hasName = false;
    CStringA name;
    CStringA fileName;  // the replacement file the repacker looks for; empty when it looks for none
    Verdict verdict = Verdict::NotWritten;
    CStringA note;
    Bytes prefix;             // written before the content: a byte-order mark or a DDS header
    uint64_t contentOffset = 0;    // asset file offset of the content
    uint32_t contentLength = 0;
    int32_t textureFormat = 0;     // selects the channel reordering of a texture's pixels
    TextureHeader texture;         // a texture's fields; where Streamed(), the content lies in its stream file
};

// The class's name as the listing shows it: "TextAsset", "text box", "other".
inline const char* KindName(ObjectKind kind) { return ClassOfKind(kind).name; }

// A shader of an engine whose shaders hold compiled programs and no source
// text (5.5 on): no .code rule reads it, only its whole object.
inline bool IsCompiledShader(const ObjectPlan& plan) {
    return plan.kind == ObjectKind::Other && plan.info.typeId == ClassOfKind(ObjectKind::Shader).typeId;
}
extern const char kCompiledShaderNote[];
// A Font of an engine whose Font has no .font rule (5.0 on): a whole object,
// named in the listing as its font file is named in the replacement folder.
inline bool IsLaterFont(const ObjectPlan& plan) {
    return plan.kind == ObjectKind::Other && plan.info.typeId == ClassOfKind(ObjectKind::Font).typeId;
}
