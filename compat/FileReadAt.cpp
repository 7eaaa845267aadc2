/*
 * Reads an exact span by a route chosen from the object's type, and turns both a short read and a
 * thrown CFileException into false with a cause.
 */
#include "FileReadAt.h"

#include <typeinfo>

// typeid compares the exact class, so a derived object is not plain.
bool IsPlainFile(const CFile& file) { return typeid(file) == typeid(CFile); }

bool ReadFileAt(CFile& file, uint64_t offset, uint32_t length, unsigned char* out, CStringA& cause) {
    try {
        UINT got;
        if (IsPlainFile(file)) {
            got = file.ReadAt(offset, out, length);
        } else {
            file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
            got = file.Read(out, length);
        }
        if (got == length) return true;
        cause = "it could not be read in full";
    } catch (CFileException* e) {
        cause = CStringA("it could not be read: ") + FileErrorText(*e);
        e->Delete();
    }
    return false;
}
