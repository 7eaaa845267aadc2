#pragma once
// Writes a UnityFS bundle (container 6, the block info and the blocks
// LZ4HC, blocks of 128 KiB) around named files through the product's
// UnityFS writer: the second example game's dialogue bundle.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<uint8_t> Bytes;

struct UnityFsInput {
    std::string path;
    Bytes bytes;
    bool serialized;
};

// Throws std::runtime_error with the reason when the writer fails.
Bytes WriteUnityFsBundle(const std::vector<UnityFsInput>& files, const std::string& engine);
