#pragma once
// The bytes of one exported file as a row of stretches: bytes given here (a
// DDS header, a byte-order mark, a separator) and stretches of the asset file.
// The asset file's bytes are read only as the file is written, a piece at a
// time, so no exported file is ever held whole in memory.
#include "Bytes.h"
#include "CFile.h"
#include "Failure.h"

#include <cstdint>
#include <vector>

class FileContent {
public:
    // Given bytes alone, with no asset file to read.
    explicit FileContent(const Bytes& given);
    // Stretches of this asset file, added below.
    explicit FileContent(CFile& assetFile) : m_assetFile(&assetFile) {}

    void AddGiven(const unsigned char* bytes, size_t length);
    // length bytes of the asset file from offset, as stored.
    void AddStored(uint64_t offset, uint32_t length);
    // Texture pixels, in the channel order the repacker reverses for the format.
    void AddPixels(uint64_t offset, uint32_t length, int32_t textureFormat);

    // The next piece of the file: size 0 once it is all handed out. False,
    // with a failure of the asset file, when the asset file cannot be read.
    // The piece stays valid until the next call. The first piece holds the
    // first read of the asset file, so a sink that takes it before it makes
    // the file leaves a file already there untouched when that read fails.
    bool NextPiece(const unsigned char*& data, uint32_t& size, Failure& failure);
    // The rest of the file in memory, for the tests and the in-memory sink.
    bool ReadRest(Bytes& bytes, Failure& failure);

private:
    struct Stretch {
        Bytes given;                // written as it is; empty for a stretch of the asset file
        uint64_t offset = 0;        // the asset file's stretch
        uint32_t length = 0;
        bool pixels = false;
        int32_t textureFormat = 0;
    };

    bool ReadPart(const Stretch& stretch, Failure& failure);

    CFile* m_assetFile = nullptr;
    std::vector<Stretch> m_stretches;
    size_t m_next = 0;          // the stretch that the next piece begins with
    uint32_t m_partsRead = 0;   // bytes of that stretch already read, when it is the asset file's
    Bytes m_piece;              // the piece handed out last
};
