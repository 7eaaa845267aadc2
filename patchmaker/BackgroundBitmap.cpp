/*
 * Moves the window's picture between a BMP file and the installer's resource tree. The two forms
 * differ in the 14-byte file header: reading cuts it off once HeaderFault has accepted the
 * picture, and BackgroundFileOf builds a new one in front of the resource's bytes.
 * ReadPatchBackground finds the file through patch.ini and adds the line number to a refusal.
 * Replacing and reading back both reach the picture through BackgroundLeaf.
 */
#include "BackgroundBitmap.h"

#include "DescribedLayout.h"
#include "ImageView.h"
#include "WholeFile.h"

#include <utility>

namespace {
const uint16_t kBitmapType = 2;  // RT_BITMAP
const uint16_t kBackgroundId = 133;
const uint32_t kFileHeaderSize = 14, kInfoHeaderSize = 40;
// A row is 390 * 3 = 1170 bytes, rounded up to 1172, so the pixels take 1172 * 440 = 515680 bytes.
const uint32_t kRowBytes = (kBackgroundWidth * 3 + 3) & ~3u;  // rows are padded to 4 bytes
const uint32_t kPixelBytes = kRowBytes * kBackgroundHeight;

// Walks from type to name to language and gives null as soon as a level is missing or of the wrong
// kind. The pointer leads into root's own tree, so it is valid only while that tree stands
// unchanged.
ResourceNode* BackgroundLeaf(ResourceNode& root) {
    ResourceNode* type = root.Child(ResourceId::Number(kBitmapType));
    ResourceNode* name = type && type->isDirectory ? type->Child(ResourceId::Number(kBackgroundId)) : nullptr;
    if (!name || !name->isDirectory || name->children.empty()) return nullptr;
    ResourceNode* leaf = &name->children.front();  // the one language it is stored in
    return leaf->isDirectory ? nullptr : leaf;
}

// Lowest byte first, as BMP headers store numbers: 54 is appended as the hex bytes 36 00 00 00.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// Why the BMP's headers are not those of the picture, or empty.
std::string HeaderFault(const ImageView& bmp, uint32_t& pixelsAt) {
    uint16_t signature = 0, planes = 0, bits = 0;
    uint32_t infoSize = 0, compression = 0, colours = 0;
    int32_t width = 0, height = 0;
    if (!bmp.ReadU16LE(0, signature) || signature != 0x4D42) return "not a BMP file (no \"BM\" at its start)";
    if (!bmp.ReadU32LE(10, pixelsAt) || !bmp.ReadU32LE(14, infoSize) || !bmp.ReadI32LE(18, width) ||
        !bmp.ReadI32LE(22, height) || !bmp.ReadU16LE(26, planes) || !bmp.ReadU16LE(28, bits) ||
        !bmp.ReadU32LE(30, compression) || !bmp.ReadU32LE(46, colours))
        return "the file ends inside its BMP headers";
    if (infoSize != kInfoHeaderSize)
        return "its BMP header is of " + std::to_string(infoSize) + " bytes; save it as a plain Windows BMP (40)";
    // Both signs of the height pass here, so that a top-down picture of the right size gets its
    // own message below.
    if (width != kBackgroundWidth || (height != kBackgroundHeight && height != -kBackgroundHeight))
        return "it is " + std::to_string(width) + " x " + std::to_string(height < 0 ? -height : height) +
               " pixels; the window's picture is 390 x 440";
    // Resource compilers keep bitmaps bottom-up, the form every BMP writer uses by default.
    if (height < 0) return "its rows are stored top-down; save it as a usual bottom-up BMP";
    if (bits != 24) return "it has " + std::to_string(bits) + " bits per pixel; the window's picture has 24";
    if (planes != 1 || compression != 0) return "it is compressed; the window's picture is uncompressed";
    // The header is copied unchanged with the pixels right behind it, so a nonzero count would
    // announce a table that the resource does not hold.
    if (colours != 0) return "it carries a colour table, which a 24-bit picture has no use for";
    // The field reads above reach only byte 50; this test is what proves that the whole 54 bytes
    // of headers are there for ReadBackgroundFile to copy from.
    if (!bmp.Contains(pixelsAt, kPixelBytes) || pixelsAt < kFileHeaderSize + kInfoHeaderSize)
        return "the file ends before its " + std::to_string(kPixelBytes) + " bytes of pixels";
    return std::string();
}
}  // namespace

bool ReadBackgroundFile(const std::filesystem::path& path, std::vector<uint8_t>& bitmap, std::string& error) {
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file, error)) return false;
    ImageView bmp(file.data(), file.size());
    uint32_t pixelsAt = 0;
    std::string fault = HeaderFault(bmp, pixelsAt);
    if (!fault.empty()) {
        error = path.u8string() + ": " + fault;
        return false;
    }
    // The header, then the pixels right after it, as a bitmap resource holds them.
    bitmap.assign(file.begin() + kFileHeaderSize, file.begin() + kFileHeaderSize + kInfoHeaderSize);
    // A gap between the headers and pixelsAt is dropped here, so the result has 40 + 515680 =
    // 515720 bytes wherever the file kept its pixels.
    bitmap.insert(bitmap.end(), file.begin() + pixelsAt, file.begin() + pixelsAt + kPixelBytes);
    return true;
}

bool ReplaceBackground(ResourceNode& root, std::vector<uint8_t> bitmap, std::string& error) {
    ResourceNode* leaf = BackgroundLeaf(root);
    if (!leaf) {
        error = "not our installer: it has no window picture (bitmap 133)";
        return false;
    }
    // Nothing here looks at the bytes: bitmap must already be in the resource's form, as
    // ReadBackgroundFile leaves it.
    leaf->data = std::move(bitmap);
    return true;
}

bool BackgroundFileOf(const PeImage& image, std::vector<uint8_t>& file, std::string& error) {
    ResourceNode root;
    if (!ReadResourceTree(image, root, error)) return false;
    ResourceNode* leaf = BackgroundLeaf(root);
    if (!leaf || leaf->data.size() < kInfoHeaderSize) {
        error = "it has no window picture (bitmap 133)";
        return false;
    }
    uint32_t pixelsAt = kFileHeaderSize + kInfoHeaderSize;
    file = {'B', 'M'};
    PutU32(file, uint32_t(kFileHeaderSize + leaf->data.size()));
    PutU32(file, 0);
    PutU32(file, pixelsAt);
    file.insert(file.end(), leaf->data.begin(), leaf->data.end());
    return true;
}

bool ReadPatchBackground(const std::filesystem::path& patchFolder, std::vector<uint8_t>& bitmap, std::string& error) {
    // Cleared before anything else, so that true with an empty bitmap tells the caller that the
    // patch names no picture.
    bitmap.clear();
    PatchDescription description;
    if (!IsDescribedPatchFolder(patchFolder)) return true;
    if (!ReadPatchFolderDescription(patchFolder, description, error)) return false;
    if (!description.background.Given()) return true;
    std::string why;
    if (ReadBackgroundFile(patchFolder / std::filesystem::u8path(description.background.value), bitmap, why)) return true;
    error = Shown(patchFolder / kDescriptionName) + ": line " + std::to_string(description.background.line) +
            ": the background is refused: " + why;
    return false;
}
