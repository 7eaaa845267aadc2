#pragma once
// A count or an offset as the reasons of a refusal print it.
#include "CString.h"

#include <cstdint>

inline CStringA DecimalText(uint64_t value) {
    CStringA text;
    text.Format("%llu", static_cast<unsigned long long>(value));
    return text;
}
