/*
 * Takes the zip archive out of an executable's resources, damages chosen entries in memory and
 * puts the result into a copy of the executable. ReadPayload supplies the bytes, the two damaging
 * functions change them in place, and WriteVariant stores them. Entries are found by walking the
 * headers, and the bounds checks in ReadU32 and ReadU16 end a walk that would leave the buffer.
 */
#include "PayloadVariant.h"

#include <windows.h>

#include <cstdint>

namespace {
const WORD kPayloadId = 132;
const wchar_t kPayloadType[] = L"DAT";
const uint32_t kLocalSignature = 0x04034b50, kCentralSignature = 0x02014b50, kEndSignature = 0x06054b50;

bool ReadU32(const Bytes& bytes, size_t offset, uint32_t& value) {
    // The first test keeps the subtraction from wrapping. With 10 bytes, offset 6 leaves 4 and
    // passes, offset 7 leaves 3 and fails.
    if (offset > bytes.size() || bytes.size() - offset < 4) return false;
    // Zip numbers are little-endian: the bytes 50 4b 03 04 give 0x04034b50.
    value = uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
            uint32_t(bytes[offset + 3]) << 24;
    return true;
}

bool ReadU16(const Bytes& bytes, size_t offset, uint32_t& value) {
    if (offset > bytes.size() || bytes.size() - offset < 2) return false;
    value = uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8;
    return true;
}

void FlipLowBit(Bytes& bytes, size_t offset) { bytes[offset] ^= 1; }

// The local header of entry index, walking from the first entry.
bool FindLocalHeader(const Bytes& archive, size_t index, size_t& offset) {
    offset = 0;
    for (size_t i = 0;; ++i) {
        uint32_t signature, compressed, nameLength, extraLength;
        if (!ReadU32(archive, offset, signature) || signature != kLocalSignature ||
            !ReadU32(archive, offset + 18, compressed) || !ReadU16(archive, offset + 26, nameLength) ||
            !ReadU16(archive, offset + 28, extraLength))
            return false;
        if (i == index) return true;
        // The next entry follows the 30 fixed bytes, the name, the extra field and the data: a
        // 5-byte name, no extra field and 100 compressed bytes make 135. The compressed size must
        // stand in the local header itself, not in a descriptor after the data.
        offset += 30 + nameLength + extraLength + compressed;
    }
}

// The central header of entry index; the archive has no comment.
bool FindCentralHeader(const Bytes& archive, size_t index, size_t& offset) {
    uint32_t signature, directory;
    // Without a comment the end record is exactly the last 22 bytes, so no search for it is
    // needed. Its offset 16 holds the start of the directory.
    if (archive.size() < 22 || !ReadU32(archive, archive.size() - 22, signature) || signature != kEndSignature ||
        !ReadU32(archive, archive.size() - 22 + 16, directory))
        return false;
    offset = directory;
    for (size_t i = 0;; ++i) {
        uint32_t nameLength, extraLength, commentLength;
        if (!ReadU32(archive, offset, signature) || signature != kCentralSignature ||
            !ReadU16(archive, offset + 28, nameLength) || !ReadU16(archive, offset + 30, extraLength) ||
            !ReadU16(archive, offset + 32, commentLength))
            return false;
        if (i == index) return true;
        // No data lies between central headers. After the last one the signature no longer
        // matches, so an index past the end returns false.
        offset += 46 + nameLength + extraLength + commentLength;
    }
}
}  // namespace

Bytes ReadPayload(const std::wstring& exe) {
    HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return Bytes();
    Bytes payload;
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(kPayloadId), kPayloadType);
    HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    const unsigned char* bytes = loaded ? static_cast<const unsigned char*>(::LockResource(loaded)) : nullptr;
    // The resource's memory belongs to the module, so the bytes are copied before FreeLibrary.
    if (bytes) payload.assign(bytes, bytes + ::SizeofResource(module, resource));
    ::FreeLibrary(module);
    return payload;
}

bool WriteVariant(const std::wstring& exe, const std::wstring& copy, const Bytes& payload, std::wstring& error) {
    if (!::CopyFileW(exe.c_str(), copy.c_str(), FALSE)) {
        error = L"cannot copy " + exe;
        return false;
    }
    HANDLE update = ::BeginUpdateResourceW(copy.c_str(), FALSE);
    if (!update) {
        error = L"cannot update the resources of " + copy;
        return false;
    }
    // The language is part of a resource's identity; another one here would add a second payload
    // instead of replacing the first.
    BOOL replaced = ::UpdateResourceW(update, kPayloadType, MAKEINTRESOURCEW(kPayloadId),
                                      MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
                                      const_cast<unsigned char*>(payload.data()), DWORD(payload.size()));
    // A failed replacement discards the update. Discarding can itself succeed, so replaced is
    // tested again.
    if (!::EndUpdateResourceW(update, !replaced) || !replaced) {
        error = L"cannot replace the payload of " + copy;
        return false;
    }
    return true;
}

// The first index without a header equals the count. A broken header ends the walk too, so count
// before damaging.
size_t CountEntries(const Bytes& archive) {
    size_t count = 0, offset = 0;
    while (FindCentralHeader(archive, count, offset)) ++count;
    return count;
}

unsigned long long UncompressedTotal(const Bytes& archive) {
    unsigned long long total = 0;
    size_t central = 0;
    uint32_t size = 0;
    for (size_t i = 0; FindCentralHeader(archive, i, central) && ReadU32(archive, central + 24, size); ++i) total += size;
    return total;
}

bool BreakCentralHeader(Bytes& archive, size_t index, std::wstring& error) {
    size_t central = 0;
    if (!FindCentralHeader(archive, index, central)) {
        error = L"the payload has no such entry";
        return false;
    }
    // The low byte 0x50 becomes 0x51. From then on this entry and those after it cannot be found
    // here either.
    FlipLowBit(archive, central);
    return true;
}

bool CorruptEntryChecksum(Bytes& archive, size_t index, std::wstring& error) {
    size_t local = 0, central = 0;
    // Both headers are found before either is changed, so a failure leaves the archive as it was.
    if (!FindLocalHeader(archive, index, local) || !FindCentralHeader(archive, index, central)) {
        error = L"the payload has no such entry";
        return false;
    }
    FlipLowBit(archive, local + 14);
    FlipLowBit(archive, central + 16);
    return true;
}
