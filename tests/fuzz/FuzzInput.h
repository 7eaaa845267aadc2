#pragma once
// The fuzzer's input: an asset file and the files of its replacement folder,
// in one byte string so that the fuzzer can change any of them.
//
//   uint32 LE asset length, the asset bytes,
//   then per file: uint8 name length, the name, uint32 LE content length, the content.
//
// Lengths that run past the input are cut to what is left; names that could
// leave the folder, and files after the eighth, are dropped.
#include "SerializedFileBuilder.h"

#include <string>
#include <utility>
#include <vector>

struct FuzzInput {
    Bytes asset;
    std::vector<std::pair<std::string, Bytes>> files;
};

FuzzInput DecodeFuzzInput(const uint8_t* data, size_t size);
Bytes EncodeFuzzInput(const FuzzInput& input);
