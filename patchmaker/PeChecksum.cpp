#include "PeChecksum.h"

uint32_t PeChecksum(const std::vector<uint8_t>& file, uint64_t checksumOffset) {
    uint64_t sum = 0;
    for (uint64_t i = 0; i < file.size(); i += 2) {
        if (i >= checksumOffset && i < checksumOffset + 4) continue;
        uint32_t word = file[i];
        if (i + 1 < file.size()) word |= uint32_t(file[i + 1]) << 8;  // an odd last byte is a word of its own
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return uint32_t(sum + file.size());
}
