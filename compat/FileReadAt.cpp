#include "FileReadAt.h"

bool ReadFileAt(CFile& file, uint64_t offset, uint32_t length, unsigned char* out, CStringA& cause) {
    try {
        file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
        if (file.Read(out, length) == length) return true;
        cause = "it could not be read in full";
    } catch (CFileException* e) {
        cause = CStringA("it could not be read: ") + FileErrorText(*e);
        e->Delete();
    }
    return false;
}
