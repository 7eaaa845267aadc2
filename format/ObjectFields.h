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

// ---- Texture2D: after the name, a header of 56 bytes, then the image data ----

enum : uint32_t {
    kTextureHeaderAfterName = 56,
    // Offsets after the name field.
    kTextureWidth = 0,
    kTextureHeight = 4,
    kTextureCompleteImageSize = 8,
    kTextureFormat = 12,
    kTextureMipMap = 16,
    kTextureImageDataSize = 52,
};

struct TextureHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t completeImageSize = 0;
    int32_t format = 0;
    bool mipMap = false;
    uint32_t imageDataSize = 0;
};
// False when the object is shorter than its name field and texture header.
bool ReadTextureHeader(const ImageView& object, uint32_t nameFieldSize, TextureHeader& header);
// Sets width, height and both image sizes in a header (the 56 bytes after the name).
void SetTextureSize(ImageView& headerAfterName, uint32_t width, uint32_t height, uint32_t imageDataSize);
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

enum : uint32_t { kDdsHeaderSize = 128, kDdsHeight = 12, kDdsWidth = 16 };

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
