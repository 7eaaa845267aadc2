/*
 * Finds a program's manifest in its resource tree and judges the rights it asks for.
 * ReadEmbeddedManifest copies the text out, and RequestsAsInvoker searches that text as a string,
 * without an XML parser. Doubtful text counts as a refusal.
 */
#include "ProgramManifest.h"

#include "PeImage.h"
#include "ResourceTree.h"

namespace {
const uint16_t kManifestType = 24;
const uint16_t kProgramManifestId = 1;

// The first language of the manifest's name directory.
const ResourceNode* FindManifest(const ResourceNode& root) {
    // The tree is three levels deep: type, name, language. The pointer returned points into root
    // and is good only while root lives.
    const ResourceNode* type = root.Child(ResourceId::Number(kManifestType));
    const ResourceNode* name = type && type->isDirectory ? type->Child(ResourceId::Number(kProgramManifestId)) : nullptr;
    if (!name || !name->isDirectory || name->children.empty()) return nullptr;
    const ResourceNode& leaf = name->children.front();
    return leaf.isDirectory ? nullptr : &leaf;
}

// The value of attribute in the element that starts at start, or empty.
std::string AttributeOf(const std::string& text, size_t start, const std::string& attribute) {
    size_t end = text.find('>', start);
    if (end == std::string::npos) return std::string();
    std::string element = text.substr(start, end - start);
    for (size_t at = element.find(attribute); at != std::string::npos; at = element.find(attribute, at + 1)) {
        size_t equals = element.find_first_not_of(" \t\r\n", at + attribute.size());
        // The character before a match must be white space. In xlevel="asInvoker"
        // level="requireAdministrator" the first match follows an x and is passed over, so the
        // second value is returned.
        if (at == 0 || element.find_first_of(" \t\r\n", at - 1) != at - 1) continue;  // part of a longer name
        if (equals == std::string::npos || element[equals] != '=') continue;
        size_t quote = element.find_first_not_of(" \t\r\n", equals + 1);
        if (quote == std::string::npos || (element[quote] != '"' && element[quote] != '\'')) continue;
        // The value ends at the same kind of quote that opened it, so either kind works.
        size_t close = element.find(element[quote], quote + 1);
        if (close == std::string::npos) return std::string();
        return element.substr(quote + 1, close - quote - 1);
    }
    return std::string();
}
}  // namespace

bool ReadEmbeddedManifest(const std::vector<uint8_t>& program, std::string& manifest, std::string& error) {
    PeImage image;
    if (!image.Read(program, error)) return false;
    ResourceNode root;
    if (!ReadResourceTree(image, root, error)) {
        error = "no embedded manifest: " + error;
        return false;
    }
    const ResourceNode* leaf = FindManifest(root);
    if (!leaf) {
        error = "no embedded manifest (resource type 24, id 1)";
        return false;
    }
    // Copied because the tree goes away on return; on failure manifest keeps its former content.
    manifest.assign(leaf->data.begin(), leaf->data.end());
    return true;
}

bool RequestsAsInvoker(const std::string& manifest) {
    size_t element = manifest.find("<requestedExecutionLevel");
    if (element == std::string::npos) return false;
    if (manifest.find("<requestedExecutionLevel", element + 1) != std::string::npos) return false;  // ambiguous
    return AttributeOf(manifest, element, "level") == "asInvoker";
}
