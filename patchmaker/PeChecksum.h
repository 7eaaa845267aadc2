#pragma once
// The checksum of a Windows program's optional header, as the platform's
// image tools compute it: the file summed as little-endian 16-bit words with
// the carries folded back in, the checksum field itself counted as zero, then
// the file's length added.
#include <cstdint>
#include <vector>

uint32_t PeChecksum(const std::vector<uint8_t>& file, uint64_t checksumOffset);
