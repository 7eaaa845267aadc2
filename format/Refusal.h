#pragma once
// The readers and writers of bundles say why they stop in reason and return
// false: one line at each refusal.
#include "CString.h"

inline bool Refuse(CStringA& reason, const CStringA& cause) {
    reason = cause;
    return false;
}
