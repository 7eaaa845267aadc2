#include "KeptName.h"

CStringW KeptName(const CStringW& path, const char* suffix, int number) {
    CStringW name = path;
    for (const char* c = suffix; *c; ++c) name += static_cast<wchar_t>(*c);  // the suffixes are ASCII
    if (number > 1) {
        CStringW numbered;
        numbered.Format(L"%d", number);
        name += numbered;
    }
    return name;
}
