#pragma once
// An inner file of a bundle of either family, as the decoded body holds it,
// and the bytes of rebuilt inner files as a family's writer asks for them.
#include "CString.h"

#include <cstddef>
#include <cstdint>

struct BundleEntry {
    CStringA name;
    uint64_t offset = 0;  // from the start of the uncompressed body
    uint64_t size = 0;
};

// The inner files' bytes, asked for a piece at a time.
class BundleInnerFiles {
public:
    virtual ~BundleInnerFiles() {}
    virtual bool Read(size_t index, uint64_t offset, uint32_t length, unsigned char* to, CStringA& reason) = 0;
};
