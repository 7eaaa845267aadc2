// Textures: a DDS file of the stored size and format around the image data.
// The repacker rewrites width, height, both image sizes (and a later
// engine's mip count) from the file and pads the pixels with zeros to a
// multiple of 4, then, where the engine has one, writes an empty stream
// reference; so a texture comes back when its two sizes agree and nothing
// but that padding and an empty reference follows the pixels. A texture whose
// data lies in a stream file is written from there.
#include "ObjectPlanner.h"

#include "DdsHeader.h"
#include "FileReadAt.h"
#include "ObjectFields.h"

namespace {
// A later engine's count of levels, or as many as format 9's flag and the data's length give.
uint32_t StoredLevels(const DdsPixelFormat& format, const TextureHeader& header, uint32_t length) {
    if (header.mipIsCount) return header.mipCount == 0 ? 1 : header.mipCount;
    return header.mipMap ? DdsLevelCount(format, header.width, header.height, length) : 1;
}
}  // namespace

bool ObjectPlanner::PlanTexture(ObjectPlan& plan, const ImageView& object) {
    uint32_t nameSize;
    if (!ReadName(plan, object, nameSize)) return true;
    TextureHeader header;
    CStringA cause;
    const TextureLayout* row = m_textureRows.RowFor(plan.info, cause);
    if (!row) {
        plan.fileName.Empty();
        NotWritten(plan, cause + ", so the repacker looks for no file");
        return true;
    }
    if (!ReadTextureHeader(object, plan.info.byteSize, nameSize, header, *row)) {
        plan.fileName.Empty();
        NotWritten(plan, m_file.Format().version == 9
                             ? "the object is shorter than its name and texture header, so the repacker looks for no file"
                             : "the object is shorter than its name and its engine's texture fields, so the repacker "
                               "looks for no file");
        return true;
    }
    plan.textureFormat = header.format;
    plan.texture = header;
    if (m_file.ObjectsBigEndian()) {
        NotWritten(plan, CStringA(kBigEndianTextureCause) + ", so no DDS file is written for it");
        return true;
    }

    DdsPixelFormat pixelFormat;
    if (!DdsPixelFormatFor(header.format, pixelFormat)) {
        CStringA note;
        note.Format("texture format %d (%s) has no DDS form here", static_cast<int>(header.format),
                    AnyTextureFormatName(header.format));
        NotWritten(plan, note);
        return true;
    }
    if (header.Streamed()) {
        PlanStreamedTexture(plan);
        return true;
    }
    const uint32_t pixelsAt = header.pixelsAt;
    const uint32_t available = plan.info.byteSize - pixelsAt;
    const uint32_t dataSize = header.imageDataSize;
    const uint32_t length = dataSize < available ? dataSize : available;
    Written(plan, FileOffset(plan, pixelsAt), length);
    plan.prefix = BuildDdsHeader(pixelFormat, header.width, header.height, StoredLevels(pixelFormat, header, length));

    if (dataSize > available) {
        NotExact(plan, "its image data runs past the object's end");
        return true;
    }
    const uint32_t following = available - dataSize;
    bool onlyPadding = following == TextureImageDataPadding(dataSize) + header.EmptyStreamSize();
    if (onlyPadding && !ReadZeros(plan, pixelsAt + dataSize, following, onlyPadding)) return false;
    if (!onlyPadding)
        NotExact(plan, header.streamOffsetSize == 0
                           ? "bytes follow its image data that are not its zero padding to a multiple of 4"
                           : "bytes follow its image data that are not its zero padding and an empty stream reference");
    else if (header.completeImageSize != dataSize)
        NotExact(plan, "its complete image size differs from its image data size (the repacker sets both)");
    return true;
}

// The content lies in the stream file; the DDS made from it is packed into
// the object, which then holds its data itself.
void ObjectPlanner::PlanStreamedTexture(ObjectPlan& plan) {
    const TextureHeader& header = plan.texture;
    DdsPixelFormat pixelFormat;
    DdsPixelFormatFor(header.format, pixelFormat);
    Written(plan, header.streamOffset, header.streamSize);
    plan.prefix = BuildDdsHeader(pixelFormat, header.width, header.height,
                                 StoredLevels(pixelFormat, header, header.streamSize));
    NotExact(plan, "its image data streams from " + header.streamPath +
                       "; packing its DDS puts the data inside the object and empties the stream reference");
}

// Only the padding's few bytes are read, never the pixels before them.
bool ObjectPlanner::ReadZeros(const ObjectPlan& plan, uint32_t objectOffset, uint32_t length, bool& zero) {
    unsigned char bytes[kMostPaddingBytes] = {};
    zero = true;
    if (length == 0) return true;
    if (length > kMostPaddingBytes) length = kMostPaddingBytes;  // the callers pass padding alone
    if (!ReadFileAt(m_assetFile, FileOffset(plan, objectOffset), length, bytes, m_error)) return false;
    zero = ZeroBytes(ImageView(bytes, length), 0, length);
    return true;
}
