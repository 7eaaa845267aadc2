/*
 * Chooses a bundle's reader and writer by the file's first bytes, and tells bundles from asset
 * files. A file that cannot be read gets no container, the same answer as an unknown signature.
 */
#include "InnerFileContainer.h"

#include "FileReadAt.h"
#include "MetadataImage.h"
#include "UnityFsContainer.h"
#include "WebContainer.h"

#include <algorithm>

std::unique_ptr<InnerFileContainer> ContainerFor(const ImageView& start) {
    if (LooksLikeUnityFs(start)) return std::unique_ptr<InnerFileContainer>(new UnityFsContainer);
    if (LooksLikeBundle(start)) return std::unique_ptr<InnerFileContainer>(new WebContainer);
    return nullptr;
}

std::unique_ptr<InnerFileContainer> ContainerFor(CFile& file) {
    unsigned char start[32] = {0};
    CStringA cause;
    uint32_t length = uint32_t(std::min<uint64_t>(file.GetLength(), sizeof start));
    if (!ReadFileAt(file, 0, length, start, cause)) return nullptr;
    return ContainerFor(ImageView(start, length));
}

bool IsBundleFile(CFile& file) {
    unsigned char start[16] = {0};
    CStringA cause;
    uint32_t length = uint32_t(std::min<uint64_t>(file.GetLength(), sizeof start));
    // The signature is tested first, so the asset-file reader loads just the files that start like
    // a bundle; one that it accepts is not a bundle.
    if (!ReadFileAt(file, 0, length, start, cause) || !ContainerFor(ImageView(start, length))) return false;
    MetadataImage asAssetFile;
    return !asAssetFile.Load(file, cause);
}
