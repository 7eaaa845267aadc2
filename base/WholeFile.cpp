/*
 * Reads and writes whole files through CFile and turns the file exceptions of reading, writing and
 * closing into a false return with a cause. The bool functions open the file and pass it to
 * ReadOpened or WriteOpened. The overloads for a file system path put the path before the cause
 * with NamedFailure, while ReadFileBytes and WriteFileBytes call the narrow ones and throw what
 * Failed builds.
 */
#include "WholeFile.h"

#include "CFile.h"

#include <new>
#include <stdexcept>

namespace {
// The file object reads and writes at most 4 GiB - 1 bytes at a time.
const size_t kLargestChunk = size_t(1) << 30;

void WriteInChunks(CFile& file, const Bytes& bytes) {
    const uint8_t* at = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // The limit keeps the cast to UINT from losing bits: 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        // Empty bytes make no Write at all, and the file stays as the open left it, empty.
        UINT chunk = static_cast<UINT>(left > kLargestChunk ? kLargestChunk : left);
        file.Write(at, chunk);
        at += chunk;
        left -= chunk;
    }
}

std::runtime_error Failed(const char* what, const std::string& path, const CStringA& cause) {
    return std::runtime_error(std::string(what) + " " + path + ": " + cause.GetString());
}

const UINT kReadFlags = CFile::modeRead | CFile::shareDenyWrite;
const UINT kWriteFlags = CFile::modeCreate | CFile::modeWrite;

// The file's bytes, once it is open.
bool ReadOpened(CFile& file, Bytes& bytes, CStringA& cause) {
    try {
        ULONGLONG length = file.GetLength();
        // Must come before the casts below: a length over 32 bits would lose its upper part in the
        // call to Read.
        if (length > 0xFFFFFFFFull) {
            cause = "the file is 4 GiB or larger";
            return false;
        }
        // From here on the caller's bytes are changed, even if the read then fails, so they count
        // only after a true return.
        bytes.resize(static_cast<size_t>(length));
        if (file.Read(bytes.data(), static_cast<UINT>(length)) != length) {
            cause = "the file could not be read in full";
            return false;
        }
    } catch (CFileException* e) {
        // The exception is caught by pointer, and whoever catches it has to free it with Delete.
        e->Delete();
        cause = "the file could not be read";
        return false;
    } catch (const std::bad_alloc&) {
        cause = "no memory for the whole file";
        return false;
    } catch (const std::length_error&) {  // more than a 32-bit program's vector holds
        cause = "no memory for the whole file";
        return false;
    }
    return true;
}

bool WriteOpened(CFile& file, const Bytes& bytes, CStringA& cause) {
    try {
        WriteInChunks(file, bytes);
        // Closed inside the try, so that an error raised on closing also counts as a failed write.
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        cause = "the file could not be written";
        return false;
    }
    return true;
}

// Returns false in every case, so that a caller can set the error and fail in one statement.
bool NamedFailure(const std::filesystem::path& path, const CStringA& cause, std::string& error) {
    error = path.u8string() + ": " + cause.GetString();
    return false;
}
}  // namespace

// The path's own character type picks the file object's narrow or wide open.
bool ReadWholeFile(const char* path, Bytes& bytes, CStringA& cause) {
    CFile file;
    if (file.Open(path, kReadFlags)) return ReadOpened(file, bytes, cause);
    cause = "cannot open the file";
    return false;
}

bool WriteWholeFile(const char* path, const Bytes& bytes, CStringA& cause) {
    CFile file;
    if (file.Open(path, kWriteFlags)) return WriteOpened(file, bytes, cause);
    cause = "cannot create the file";
    return false;
}

bool ReadWholeFile(const std::filesystem::path& path, Bytes& bytes, std::string& error) {
    CFile file;
    CStringA cause = "cannot open the file";
    // If the open fails, the cause set above stands; if ReadOpened fails, it has put its own in
    // place.
    if (file.Open(path.c_str(), kReadFlags) && ReadOpened(file, bytes, cause)) return true;
    return NamedFailure(path, cause, error);
}

bool WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes, std::string& error) {
    CFile file;
    CStringA cause = "cannot create the file";
    if (file.Open(path.c_str(), kWriteFlags) && WriteOpened(file, bytes, cause)) return true;
    return NamedFailure(path, cause, error);
}

Bytes ReadFileBytes(const std::string& path) {
    Bytes bytes;
    CStringA cause;
    if (!ReadWholeFile(path.c_str(), bytes, cause)) throw Failed("cannot read", path, cause);
    return bytes;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    CStringA cause;
    if (!WriteWholeFile(path.c_str(), bytes, cause)) throw Failed("cannot write", path, cause);
}
