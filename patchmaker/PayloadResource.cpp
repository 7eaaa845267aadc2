/*
 * Finds one leaf in an image's resource tree by type, id and language, and either hands out its
 * bytes or puts new ones in their place. Both public functions read the tree into a local root,
 * and the leaf pointer refers into that root, so it must not outlive it. A replacement changes the
 * tree first and reaches the image only in the last step, SwapResourceSection.
 */
#include "PayloadResource.h"

#include "BackgroundBitmap.h"
#include "ResourceSectionSwap.h"
#include "ResourceTree.h"

#include <utility>

namespace {
const char kPayloadType[] = "DAT";  // type names are stored in upper case and matched without regard to case
const uint16_t kPayloadId = 132;
const uint16_t kPayloadLanguage = 2052;

// Each level must be a directory before its children are searched, and the last must be data; null
// when any step fails.
ResourceNode* FindPayload(ResourceNode& root) {
    ResourceNode* type = root.Child(ResourceId::Name(kPayloadType));
    ResourceNode* name = type && type->isDirectory ? type->Child(ResourceId::Number(kPayloadId)) : nullptr;
    ResourceNode* leaf = name && name->isDirectory ? name->Child(ResourceId::Number(kPayloadLanguage)) : nullptr;
    return leaf && !leaf->isDirectory ? leaf : nullptr;
}

bool ReadTreeWithPayload(const PeImage& image, ResourceNode& root, ResourceNode*& payload, std::string& error) {
    if (!ReadResourceTree(image, root, error)) {
        error = "not our installer: " + error + ", so no payload resource";
        return false;
    }
    payload = FindPayload(root);
    if (!payload) {
        error = "not our installer: it has no payload resource (type DAT, id 132, language 2052)";
        return false;
    }
    return true;
}
}  // namespace

bool ReadPayloadResource(const PeImage& image, std::vector<uint8_t>& payload, std::string& error) {
    ResourceNode root;
    ResourceNode* leaf = nullptr;
    if (!ReadTreeWithPayload(image, root, leaf, error)) return false;
    payload = std::move(leaf->data);  // the tree is this function's own: no copy of the payload
    return true;
}

bool ReplacePayloadResource(PeImage& image, std::vector<uint8_t> payload, std::string& error,
                            std::vector<uint8_t> background) {
    ResourceNode root;
    ResourceNode* leaf = nullptr;
    if (!ReadTreeWithPayload(image, root, leaf, error)) return false;
    leaf->data = std::move(payload);
    // A refusal here leaves image as it was, since only the tree has changed so far. An empty
    // background keeps the present picture.
    if (!background.empty() && !ReplaceBackground(root, std::move(background), error)) return false;
    return SwapResourceSection(image, root, error);
}
