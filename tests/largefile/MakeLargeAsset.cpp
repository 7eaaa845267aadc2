/*
 * Writes a planned asset file as a stream, then its replacement files. Each object's type and size
 * is announced before the file is opened; the contents then follow in plan order, fillers
 * generated piece by piece and other objects taken from the plan.
 */
#include "MakeLargeAsset.h"

#include "StreamedAssetFile.h"
#include "WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace {
const size_t kPiece = size_t(1) << 20;

SerializedFileBuilder Types() {
    SerializedFileBuilder types;
    types.AddSimpleType(49, "TextAsset", 4).AddSimpleType(28, "Texture2D", 16).AddSimpleType(83, "AudioClip", 8);
    return types;
}

// One buffer of kPiece bytes serves the whole filler. The plan's largest, 268435451 bytes, takes
// 255 full pieces and a last one of 1048571.
void WriteFiller(StreamedAssetFile& file, uint32_t index, uint32_t size) {
    Bytes piece(kPiece);
    for (uint64_t offset = 0; offset < size; offset += kPiece) {
        size_t n = size - offset < kPiece ? size_t(size - offset) : kPiece;
        FillerBytes(index, offset, piece.data(), n);
        file.Write(piece.data(), n);
    }
    file.EndObject();
}

void WriteReplacements(const LargeAssetPlan& plan, const std::string& folder) {
    // A folder left by an earlier run is accepted; files in it under other names stay.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::runtime_error(folder + ": it cannot be created: " + std::strerror(errno));
    for (const PlannedObject& o : plan.objects)
        if (o.IsReplaced()) WriteFileBytes(folder + "/" + o.replacementName, o.replacementFile);
}
}  // namespace

void MakeLargeAsset(const LargeAssetPlan& plan, const std::string& asset) {
    StreamedAssetFile file(Types());
    for (const PlannedObject& o : plan.objects) file.PlanObject(o.typeId, o.size);
    file.Open(asset);
    for (size_t i = 0; i < plan.objects.size(); ++i) {
        const PlannedObject& o = plan.objects[i];
        if (o.IsFiller()) WriteFiller(file, uint32_t(i), o.size);
        else file.WriteObject(o.stored);
    }
    file.Close();
    WriteReplacements(plan, asset + "_unpak");
}
