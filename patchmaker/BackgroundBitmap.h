#pragma once
// The installer window's picture: bitmap resource 133, which a described
// patch may replace with its own (patch.ini's background). The file is a
// 24-bit uncompressed BMP of exactly the picture's size; the resource holds
// it as resource compilers store a bitmap, without the file's 14-byte header.
#include "PeImage.h"
#include "ResourceTree.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

const int32_t kBackgroundWidth = 390, kBackgroundHeight = 440;

// The resource's bytes of the BMP file at path; false and why it is refused
// (not a BMP, another size, another depth, compressed, a palette, cut short).
bool ReadBackgroundFile(const std::filesystem::path& path, std::vector<uint8_t>& bitmap, std::string& error);

// The picture the patch folder's description names, as the resource's
// bytes; empty when there is no description or it names none. Refuses, with
// patch.ini, the line and the reason, a file that is no such picture.
bool ReadPatchBackground(const std::filesystem::path& patchFolder, std::vector<uint8_t>& bitmap, std::string& error);

// Puts bitmap in place of bitmap 133 in root; false when root has none.
bool ReplaceBackground(ResourceNode& root, std::vector<uint8_t> bitmap, std::string& error);

// Bitmap 133 of image, as a BMP file again; false when it has none.
bool BackgroundFileOf(const PeImage& image, std::vector<uint8_t>& file, std::string& error);
