/*
 * Rewrites the "version needed" field of stored ZIP entries, in place. It finds the end record
 * from the back of the archive, takes the entry count and directory offset from it, then walks the
 * central headers, each of which leads to its local header. The walk stops at the first malformed
 * entry, with the entries before it already changed.
 */
#include "ZipFixups.h"

#include "ImageView.h"

namespace {
const uint32_t kEndOfDirectorySignature = 0x06054b50;
const uint32_t kCentralHeaderSignature = 0x02014b50;
const uint32_t kLocalHeaderSignature = 0x04034b50;
const uint64_t kEndOfDirectorySize = 22;
const uint64_t kCentralHeaderSize = 46;
const uint16_t kVersion10 = 10;

// The end record is the last thing in an archive without a comment, but a
// comment may follow it, so search backwards.
bool FindEndOfDirectory(const ImageView& view, uint64_t& offset) {
    if (view.Size() < kEndOfDirectorySize) return false;
    for (uint64_t at = view.Size() - kEndOfDirectorySize;; --at) {
        uint32_t signature = 0;
        if (view.ReadU32LE(at, signature) && signature == kEndOfDirectorySignature) {
            offset = at;
            return true;
        }
        // Testing for 0 before the decrement keeps the unsigned offset from wrapping. A comment's
        // length is a 16-bit field, which bounds the search.
        if (at == 0 || view.Size() - at > kEndOfDirectorySize + 0xFFFF) return false;
    }
}

bool FixEntry(ImageView& view, uint64_t central, uint64_t& next, std::string& error) {
    uint32_t signature = 0, localOffset = 0;
    uint16_t method = 0, nameLength = 0, extraLength = 0, commentLength = 0;
    if (!view.ReadU32LE(central, signature) || signature != kCentralHeaderSignature ||
        !view.ReadU16LE(central + 10, method) || !view.ReadU16LE(central + 28, nameLength) ||
        !view.ReadU16LE(central + 30, extraLength) || !view.ReadU16LE(central + 32, commentLength) ||
        !view.ReadU32LE(central + 42, localOffset)) {
        error = "malformed central directory entry";
        return false;
    }
    // Set before the method check, so that skipped entries advance the walk too: a 5-byte name
    // with no extra field or comment gives central + 51.
    next = central + kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (method != 0) return true;
    uint32_t localSignature = 0;
    // Both headers are checked before either is written, so an entry never ends up half changed.
    if (!view.ReadU32LE(localOffset, localSignature) || localSignature != kLocalHeaderSignature ||
        !view.Contains(localOffset + 4, 2)) {
        error = "central directory entry points at no local header";
        return false;
    }
    view.WriteU16LE(central + 6, kVersion10);
    view.WriteU16LE(localOffset + 4, kVersion10);
    return true;
}
}  // namespace

bool MarkStoredEntriesVersion10(std::vector<uint8_t>& archive, std::string& error) {
    ImageView view(archive.data(), archive.size());
    uint64_t end = 0;
    if (!FindEndOfDirectory(view, end)) {
        error = "no end of central directory record";
        return false;
    }
    uint16_t count = 0;
    uint32_t directoryOffset = 0;
    if (!view.ReadU16LE(end + 10, count) || !view.ReadU32LE(end + 16, directoryOffset)) {
        error = "truncated end of central directory record";
        return false;
    }
    uint64_t central = directoryOffset;
    // The offset goes in by value and returns through next, so FixEntry can still write to the
    // current header after setting next.
    for (uint16_t i = 0; i < count; ++i)
        if (!FixEntry(view, central, central, error)) return false;
    return true;
}
