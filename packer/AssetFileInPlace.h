#pragma once
// The asset file in place as the pack opens and reads it to judge it. A file
// that is not there tells nothing: the backup stands. One that is there but
// cannot be opened or read at this moment (a scanner, the game starting)
// tells nothing either, yet taking it for nothing to tell would rebuild a
// game update away from the old backup: the pack fails instead, with the
// cause, before it writes anything.
#include "CFile.h"
#include "CString.h"

enum class InPlace { Opened, Missing, Unreadable };

// Opens the asset file to read, sharing reading only; the cause says why it
// is unreadable.
InPlace OpenAssetFileInPlace(const char* path, CFile& file, CStringA& cause);

// A file object that remembers a read that failed, so that a parse that gave
// up can be told from a file that could not be read.
class ReadWatchedFile : public CFile {
public:
    UINT Read(void* buffer, UINT count) override;
    bool ReadFailed() const { return !m_readError.IsEmpty(); }
    const CStringA& ReadError() const { return m_readError; }

private:
    CStringA m_readError;
};
