// Textures: a DDS file of the stored size and format around the image data.
// The repacker rewrites width, height and both image sizes from the file, so a
// texture comes back when its two sizes agree and nothing follows the pixels.
#include "ObjectPlanner.h"

#include "DdsHeader.h"
#include "ObjectFields.h"

void ObjectPlanner::PlanTexture(ObjectPlan& plan, const ImageView& object) const {
    uint32_t nameSize;
    if (!ReadName(plan, object, nameSize)) return;
    TextureHeader header;
    if (!ReadTextureHeader(object, nameSize, header)) {
        plan.fileName.Empty();
        return NotWritten(plan, "the object is shorter than its name and texture header, so the repacker looks for no file");
    }
    plan.textureFormat = header.format;

    DdsPixelFormat pixelFormat;
    if (!DdsPixelFormatFor(header.format, pixelFormat)) {
        CStringA note;
        note.Format("texture format %d has no DDS form here", static_cast<int>(header.format));
        return NotWritten(plan, note);
    }
    const uint32_t pixelsAt = nameSize + kTextureHeaderAfterName;
    const uint32_t available = plan.info.byteSize - pixelsAt;
    const uint32_t dataSize = header.imageDataSize;
    const uint32_t length = dataSize < available ? dataSize : available;
    Written(plan, FileOffset(plan, pixelsAt), length);
    uint32_t levels = header.mipMap ? DdsLevelCount(pixelFormat, header.width, header.height, length) : 1;
    plan.prefix = BuildDdsHeader(pixelFormat, header.width, header.height, levels);

    if (dataSize > available) return NotExact(plan, "its image data runs past the object's end");
    if (dataSize < available) return NotExact(plan, "bytes follow its image data");
    if (header.completeImageSize != dataSize)
        return NotExact(plan, "its complete image size differs from its image data size (the repacker sets both)");
}
