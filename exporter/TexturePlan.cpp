// Textures: a DDS file of the stored size and format around the image data.
// The repacker rewrites width, height and both image sizes from the file, so a
// texture comes back when its two sizes agree and nothing follows the pixels.
#include "ObjectPlanner.h"

#include "DdsHeader.h"

namespace {
const uint32_t kTextureHeaderAfterName = 56;
}  // namespace

void ObjectPlanner::PlanTexture(ObjectPlan& plan) const {
    uint32_t nameSize;
    if (!ReadName(plan, nameSize)) return;
    const uint32_t size = plan.info.byteSize;
    if (size - nameSize < kTextureHeaderAfterName) {
        plan.fileName.Empty();
        return NotWritten(plan, "the object is shorter than its name and texture header, so the repacker looks for no file");
    }
    const uint32_t width = U32At(plan, nameSize);
    const uint32_t height = U32At(plan, nameSize + 4);
    const uint32_t completeSize = U32At(plan, nameSize + 8);
    const int32_t format = static_cast<int32_t>(U32At(plan, nameSize + 12));
    const bool mipMap = *m_file.Image().At(ObjectStart(plan) + nameSize + 16) != 0;
    const uint32_t dataSize = U32At(plan, nameSize + 52);
    plan.textureFormat = format;

    DdsPixelFormat pixelFormat;
    if (!DdsPixelFormatFor(format, pixelFormat)) {
        CStringA note;
        note.Format("texture format %d has no DDS form here", static_cast<int>(format));
        return NotWritten(plan, note);
    }
    const uint32_t available = size - nameSize - kTextureHeaderAfterName;
    const uint32_t length = dataSize < available ? dataSize : available;
    Written(plan, ObjectStart(plan) + nameSize + kTextureHeaderAfterName, length);
    uint32_t levels = mipMap ? DdsLevelCount(pixelFormat, width, height, length) : 1;
    plan.prefix = BuildDdsHeader(pixelFormat, width, height, levels);

    if (dataSize > available) return NotExact(plan, "its image data runs past the object's end");
    if (dataSize < available) return NotExact(plan, "bytes follow its image data");
    if (completeSize != dataSize)
        return NotExact(plan, "its complete image size differs from its image data size (the repacker sets both)");
}
