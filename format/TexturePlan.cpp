// Textures: a DDS file of the stored size and format around the image data.
// The repacker rewrites width, height and both image sizes from the file and
// pads the pixels with zeros to a multiple of 4, so a texture comes back when
// its two sizes agree and nothing but that padding follows the pixels.
#include "ObjectPlanner.h"

#include "DdsHeader.h"
#include "FileReadAt.h"
#include "ObjectFields.h"

bool ObjectPlanner::PlanTexture(ObjectPlan& plan, const ImageView& object) {
    uint32_t nameSize;
    if (!ReadName(plan, object, nameSize)) return true;
    TextureHeader header;
    if (!ReadTextureHeader(object, nameSize, header)) {
        plan.fileName.Empty();
        NotWritten(plan, "the object is shorter than its name and texture header, so the repacker looks for no file");
        return true;
    }
    plan.textureFormat = header.format;

    DdsPixelFormat pixelFormat;
    if (!DdsPixelFormatFor(header.format, pixelFormat)) {
        CStringA note;
        note.Format("texture format %d (%s) has no DDS form here", static_cast<int>(header.format),
                    AnyTextureFormatName(header.format));
        NotWritten(plan, note);
        return true;
    }
    const uint32_t pixelsAt = nameSize + kTextureHeaderAfterName;
    const uint32_t available = plan.info.byteSize - pixelsAt;
    const uint32_t dataSize = header.imageDataSize;
    const uint32_t length = dataSize < available ? dataSize : available;
    Written(plan, FileOffset(plan, pixelsAt), length);
    uint32_t levels = header.mipMap ? DdsLevelCount(pixelFormat, header.width, header.height, length) : 1;
    plan.prefix = BuildDdsHeader(pixelFormat, header.width, header.height, levels);

    if (dataSize > available) {
        NotExact(plan, "its image data runs past the object's end");
        return true;
    }
    const uint32_t following = available - dataSize;
    bool onlyPadding = following == TextureImageDataPadding(dataSize);
    if (onlyPadding && !ReadZeros(plan, pixelsAt + dataSize, following, onlyPadding)) return false;
    if (!onlyPadding)
        NotExact(plan, "bytes follow its image data that are not its zero padding to a multiple of 4");
    else if (header.completeImageSize != dataSize)
        NotExact(plan, "its complete image size differs from its image data size (the repacker sets both)");
    return true;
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
