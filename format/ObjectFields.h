#pragma once
// Where the fields that the rules and the plans read lie inside an object's
// stored bytes (offsets count from the object's first byte, integers are
// little-endian), and the byte conventions of the replacement files. Every
// read goes through the object's own bounds-checked view.
#include "CString.h"
#include "ImageView.h"

#include <cstdint>

// Zero bytes after an aligned string (an int32 length, then the bytes) up to
// the next multiple of 4.
inline uint32_t AlignedStringPadding(uint32_t length) { return (4 - length % 4) % 4; }

// ---- The name field (m_Name) that every named class begins with ----

struct NameField {
    CStringA name;
    uint32_t size = 0;  // the whole field, padding included: where the next field begins
};
// False when the field does not fit in the object.
bool ReadNameField(const ImageView& object, NameField& field);

// ---- Font: the name, 36 bytes kept as stored, then what the file supplies ----

const uint32_t kFontKeptBytes = 36;

// ---- Texture2D: after the name, the fields of its engine's TextureLayout ----

// A big-endian file is a console build's: its textures' data is laid out for
// that console's graphics chip, not as a DDS file holds it, so neither the
// export nor the .dds rule takes it (they say so with this).
extern const char kBigEndianTextureCause[];

// Format 9's fields after the name: a header of 56 bytes, then the image data.
enum : uint32_t {
    kTextureHeaderAfterName = 56,
    // How much of a later texture is read after its name for its fields: more
    // than its strings and platform blob take in the engine's files.
    kLaterTextureFieldsRead = 4096,
};

struct TextureLayout;

struct TextureHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t completeImageSize = 0;
    int32_t format = 0;
    bool mipMap = false;          // more than one level: the flag, or a count above 1
    bool mipIsCount = false;      // the layout stores m_MipCount rather than the flag
    uint32_t mipCount = 1;        // the stored count, or 1 for a clear flag (a set flag: the full chain)
    uint32_t imageDataSize = 0;
    // Where the fields lie, counted from the object's first byte.
    uint32_t widthAt = 0, heightAt = 0, completeAt = 0, formatAt = 0, mipAt = 0, imageDataSizeAt = 0;
    uint32_t pixelsAt = 0;        // the first byte of the image data
    // The stream reference after the image data (its padding included), where the layout has one.
    uint32_t streamOffsetSize = 0;  // 4 or 8 bytes; 0 for none
    uint64_t streamAt = 0;
    bool streamRead = false;      // the view held the reference (it always does for a texture without inline data)
    uint64_t streamOffset = 0;
    uint32_t streamSize = 0;
    CStringA streamPath;

    bool Streamed() const { return streamRead && !streamPath.IsEmpty(); }
    // The reference's size when empty (offset 0, size 0, path empty).
    uint32_t EmptyStreamSize() const { return streamOffsetSize == 0 ? 0 : streamOffsetSize + 8; }
};
// Reads the fields from the first bytes of an object of objectSize bytes (a
// view that holds at least the fields before the image data; the stream
// reference is read where the view holds it). False when the view ends
// before the image data, or the stream reference would lie past the object.
bool ReadTextureHeader(const ImageView& objectStart, uint64_t objectSize, uint32_t nameFieldSize,
                       TextureHeader& header, const TextureLayout& layout);
// Format 9's.
bool ReadTextureHeader(const ImageView& object, uint32_t nameFieldSize, TextureHeader& header);
// Sets width, height, both image sizes and, for a layout with a count, the
// mip count in a copy of the object's bytes up to its image data.
void SetTextureSize(ImageView& objectStart, const TextureHeader& header, uint32_t width, uint32_t height,
                    uint32_t imageDataSize, uint32_t mipCount);
// An engine that stores the mip flag (5.0 - 5.1) knows two chains: one
// level (clear) or the full chain down to 1x1 (set). False where a DDS file's
// count of levels is neither, for that size.
bool MipFlagForLevels(uint32_t width, uint32_t height, uint32_t levels, bool& flag);
// Why such a count is refused, for the check and the pack.
CStringA MipFlagCause(uint32_t width, uint32_t height, uint32_t levels);
// Sets a flag layout's mip flag in a copy of the object's bytes up to its image data.
void SetTextureMipFlag(ImageView& objectStart, const TextureHeader& header, bool flag);
// The image data is an aligned byte array: the engine stores zero bytes after
// it up to the next multiple of 4 and counts them in the object's size, and a
// reader that follows the type tree skips them. Both image sizes leave them out.
inline uint32_t TextureImageDataPadding(uint32_t imageDataSize) { return AlignedStringPadding(imageDataSize); }

// Formats 3 (RGB24) and 5 (ARGB32) keep their channels in the opposite order
// to DDS: each whole group of 3 or 4 bytes is reversed, an incomplete last
// group left as it is. The reversal undoes itself, so the repacker and the
// exporter both call this.
void ReorderPixels(int32_t textureFormat, unsigned char* pixels, uint64_t length);

// ---- DDS files: a 128-byte header, then the pixel data ----

enum : uint32_t { kDdsHeaderSize = 128, kDdsHeight = 12, kDdsWidth = 16, kDdsMipMapCount = 28 };

// ---- Text boxes: an object of a negative type id marked at offset 16 ----

enum : uint32_t { kTextBoxMarkerOffset = 16, kTextBoxTextField = 24 };
const int32_t kTextBoxMarker = 123;

bool IsTextBox(int32_t typeId, const ImageView& object);

// How far the text field lies inside the object.
enum class TextBoxReach { NoTextLength, TextCut, Whole };

struct TextBoxText {
    TextBoxReach reach = TextBoxReach::NoTextLength;
    uint32_t offset = 0;    // the text's bytes, after its length
    uint32_t length = 0;    // from TextCut on
    uint32_t fieldEnd = 0;  // the first byte after the text and its padding, Whole only
};
TextBoxText ReadTextBoxText(const ImageView& object);
// The same from the object's first bytes, up to its text's length at least.
TextBoxText ReadTextBoxText(const ImageView& objectStart, uint64_t objectSize);

// ---- The text-box file: texts in table order, each ended by a separator ----

extern const char kTextBoxFileName[];
// The file's first three bytes (a byte-order mark) are never read.
const uint32_t kTextBoxFileSkipped = 3;
// A text ends where "[3d" begins; the separator takes 11 bytes, of which only
// those three are read. The exporter writes kTextBoxSeparator.
extern const unsigned char kTextBoxSeparatorStart[3];
const uint32_t kTextBoxSeparatorSize = 11;
extern const char kTextBoxSeparator[];
// Offset of the next separator at or after start, or false when none is left.
bool FindTextBoxSeparator(const unsigned char* bytes, size_t size, size_t start, size_t& at);

// ---- Text files ----

extern const unsigned char kByteOrderMark[3];
bool StartsWithByteOrderMark(const unsigned char* bytes, uint64_t length);
