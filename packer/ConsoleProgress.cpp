#include "ConsoleProgress.h"

#include "Console.h"
#include "RepackProgressText.h"

#include <cfloat>
#include <cstdio>

// The progress figure must be computed in single precision; extended x87
// precision would print 53 and 59 with 100 objects, which the format forbids.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "build with SSE floating point (-msse2 -mfpmath=sse)"
#endif

void ConsoleProgress::ObjectDone(uint32_t done, uint32_t total) {
    float percentage = static_cast<float>(done) / static_cast<float>(total) * 100.0f;
    uint32_t percent = static_cast<uint32_t>(percentage);
    if (percent <= m_lastPercent) return;
    m_lastPercent = percent;
    char text[32];
    std::snprintf(text, sizeof text, kRepackProgressFormat, static_cast<int>(percent));
    ConsoleWriteText(text);
    ConsoleFlush();
}
