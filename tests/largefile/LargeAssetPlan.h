#pragma once
// The asset file of the large-file tests, planned for a given size: a few
// large objects of a class the repacker copies unchanged fill it, so that a
// walk over its table stays short even in an emulated 32-bit program; a text
// asset and a texture lie in front of 2 GiB and another of each beyond it
// (when the file reaches that far), each with a replacement file of a new
// size, so every later object moves. The generator writes the file from the
// plan and the checker takes the expected result from the same plan.
#include "Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

struct PlannedObject {
    int32_t typeId = 0;
    uint32_t size = 0;
    Bytes stored;                 // empty for the fillers, whose bytes are made as they are written
    std::string replacementName;  // "<index>_<name>.xml" or ".dds"; empty when the object keeps its bytes
    Bytes replacementFile;
    Bytes rebuilt;                // what the object must hold after the rebuild, for those replaced

    bool IsFiller() const { return stored.empty(); }
    bool IsReplaced() const { return !replacementName.empty(); }
};

struct LargeAssetPlan {
    std::vector<PlannedObject> objects;
};

// Objects whose data ends near sizeBytes (at least 64 MiB).
LargeAssetPlan PlanLargeAsset(uint64_t sizeBytes);

// The n bytes of filler object index from offset on, the same on every call:
// every 4 KiB of every filler differs from every other, so a span copied to
// the wrong place or from the wrong place does not go unseen.
void FillerBytes(uint32_t index, uint64_t offset, unsigned char* out, size_t n);
