// A texture's fields found by walking its engine's row of field codes.
#include "ObjectFields.h"
#include "DdsHeader.h"
#include "TextureLayouts.h"

namespace {
// A cursor over one object, with at counted from the object's start. The view may hold less than
// objectSize, the object's full length, so a step that fails here means the view ended.
struct FieldWalk {
    const ImageView& object;
    uint64_t objectSize;
    uint64_t at;

    // Every field before the image data lies in the view.
    bool Skip(uint64_t length) {
        if (at + length > object.Size()) return false;
        at += length;
        return true;
    }
    bool Int(uint32_t& value) {
        if (!object.ReadU32(at, value)) return false;
        at += 4;
        return true;
    }
    // Rounds at up to a multiple of 4: 25 moves by 3 to 28, and 28 stays. There is no bounds check
    // here; the next read makes it.
    void Align() { at += (4 - at % 4) % 4; }
    // An array of bytes: its length, the bytes, padding; of the bytes only the length is read.
    bool Array(uint32_t& length) {
        if (!Int(length) || !Skip(length)) return false;
        Align();
        // Checked again because the padding may have carried at beyond the view.
        return at <= object.Size();
    }
};

bool ReadStreamReference(FieldWalk& walk, uint32_t offsetSize, TextureHeader& header) {
    uint32_t low = 0, high = 0, pathLength = 0;
    if (!walk.Int(low) || (offsetSize == 8 && !walk.Int(high)) || !walk.Int(header.streamSize) ||
        !walk.Int(pathLength))
        return false;
    // With a 4-byte offset high was never read and stays 0.
    header.streamOffset = (uint64_t(high) << 32) | low;
    ImageView path;
    if (!walk.object.Part(walk.at, pathLength, path)) return false;
    header.streamPath = CStringA(reinterpret_cast<const char*>(path.At(0)), static_cast<int>(pathLength));
    // Set last, so it is true only when offset, size and path were all held by the view.
    header.streamRead = true;
    return true;
}

// The image data, then the stream reference after it, read only where the
// view holds it (the pixels before it are not loaded by every caller).
bool ReadImageData(FieldWalk& walk, const char* rest, TextureHeader& header) {
    header.imageDataSizeAt = static_cast<uint32_t>(walk.at);
    if (!walk.Int(header.imageDataSize)) return false;
    header.pixelsAt = static_cast<uint32_t>(walk.at);
    // rest is the code after 'D': 'S' means a stream reference with a 4-byte offset, 'L' one with
    // 8 bytes, and anything else ends the fields here.
    if (*rest != 'S' && *rest != 'L') return true;
    header.streamOffsetSize = *rest == 'S' ? 4 : 8;
    header.streamAt = walk.at + header.imageDataSize + TextureImageDataPadding(header.imageDataSize);
    // Past the object's end the fields cannot be right, so reading fails. Past the view's end
    // only, the next line accepts the header and leaves streamRead false.
    if (header.streamAt + header.EmptyStreamSize() > walk.objectSize) return false;
    if (header.streamAt + header.EmptyStreamSize() > walk.object.Size()) return true;
    walk.at = header.streamAt;
    // The result is not passed on: a path the view holds only in part leaves streamRead false,
    // while the header still counts as read.
    ReadStreamReference(walk, header.streamOffsetSize, header);
    return true;
}
}  // namespace

// Runs the row one code at a time, noting offsets so that fields can be patched later. For
// "WHCFmbbAii6iiD" and a name field of 8, width is at 8, height at 12, complete size at 16, format
// at 20 and the flag at 24; two bytes and alignment lead to 28, and the skipped fields to the
// image data size at 60, with pixels at 64. On false the header may be partly filled.
bool ReadTextureHeader(const ImageView& object, uint64_t objectSize, uint32_t nameFieldSize, TextureHeader& header,
                       const TextureLayout& layout) {
    header = TextureHeader();
    FieldWalk walk{object, objectSize, nameFieldSize};
    uint32_t value = 0;
    for (const char* code = layout.fields; *code; ++code) {
        // Taken before the step, which moves walk.at past the field.
        const uint32_t at = static_cast<uint32_t>(walk.at);
        bool read = true;
        switch (*code) {
        case 'i': read = walk.Int(value); break;
        case 'b': read = walk.Skip(1); break;
        case 'A': walk.Align(); break;
        case 's':
        case 'y': read = walk.Array(value); break;
        case '6': read = walk.Skip(16); break;
        case '8': read = walk.Skip(24); break;
        case 'W': header.widthAt = at; read = walk.Int(header.width); break;
        case 'H': header.heightAt = at; read = walk.Int(header.height); break;
        case 'C': header.completeAt = at; read = walk.Int(header.completeImageSize); break;
        case 'F': header.formatAt = at; read = walk.Int(value); header.format = static_cast<int32_t>(value); break;
        case 'm':
            header.mipAt = at;
            read = walk.Skip(1);
            // The byte is looked at only if Skip found it inside the view.
            header.mipMap = read && *object.At(at) != 0;
            break;
        case 'M':
            header.mipAt = at;
            // mipAt serves both forms, so this tells a four-byte count from a one-byte flag.
            header.mipIsCount = true;
            read = walk.Int(header.mipCount);
            header.mipMap = header.mipCount > 1;
            break;
        case 'D': return ReadImageData(walk, code + 1, header);
        default: return false;
        }
        if (!read) return false;
    }
    // A row that ends without 'D' has no image data to find.
    return false;
}

bool ReadTextureHeader(const ImageView& object, uint32_t nameFieldSize, TextureHeader& header) {
    return ReadTextureHeader(object, object.Size(), nameFieldSize, header, FormatNineTextureLayout());
}

// A flag can say one level or the full chain, nothing between, so a partial chain returns false.
// flag is set even then, so check the result first.
bool MipFlagForLevels(uint32_t width, uint32_t height, uint32_t levels, bool& flag) {
    flag = levels > 1;
    return levels <= 1 || levels == FullChainLevels(width, height);
}

CStringA MipFlagCause(uint32_t width, uint32_t height, uint32_t levels) {
    CStringA cause;
    cause.Format("it has %u mip levels, but a texture of engine 5.0 to 5.1 stores only a flag: one level, or the full "
                 "chain of %u levels at %ux%u",
                 static_cast<unsigned>(levels), static_cast<unsigned>(FullChainLevels(width, height)),
                 static_cast<unsigned>(width), static_cast<unsigned>(height));
    return cause;
}

// Writes a single byte, so it suits only a header whose mipIsCount is false; in the other layouts
// mipAt is a four-byte number.
void SetTextureMipFlag(ImageView& objectStart, const TextureHeader& header, bool flag) {
    *objectStart.MutableAt(header.mipAt) = flag ? 1 : 0;
}

// The offsets come from ReadTextureHeader, which must have succeeded on this same object, and the
// view must reach past the image data size field.
void SetTextureSize(ImageView& objectStart, const TextureHeader& header, uint32_t width, uint32_t height,
                    uint32_t imageDataSize, uint32_t mipCount) {
    objectStart.WriteU32(header.widthAt, width);
    objectStart.WriteU32(header.heightAt, height);
    objectStart.WriteU32(header.completeAt, imageDataSize);
    objectStart.WriteU32(header.imageDataSizeAt, imageDataSize);
    // Where the layout has a flag, mipCount is ignored and the flag is left to SetTextureMipFlag;
    // four bytes written there would overwrite the fields behind it.
    if (header.mipIsCount) objectStart.WriteU32(header.mipAt, mipCount);
}
