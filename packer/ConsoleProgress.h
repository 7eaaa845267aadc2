#pragma once
// The rebuild's progress on the console (base/RepackProgressText.h), each
// time the whole percentage of objects done goes up.
#include "Repack.h"

class ConsoleProgress : public RepackProgress {
public:
    void ObjectDone(uint32_t done, uint32_t total) override;

private:
    uint32_t m_lastPercent = 0;
};
