#pragma once
// Runs one object through a rebuild and reads back what became of it: the
// object stands at a chosen table position between filler objects, so its
// replacement file name, placement and padding can all be checked.
#include "TestSupport.h"

#include <ostream>
#include <string>

struct RuleCase {
    std::string name;
    uint32_t index;     // table position of the object under test
    int32_t typeId;
    Bytes stored;       // the object as the backup holds it
    Replacements files;
    Bytes expected;     // the object as the rebuilt file must hold it
};

inline std::ostream& operator<<(std::ostream& out, const RuleCase& c) { return out << c.name; }

// Checks the rebuilt object, its padding, and the untouched objects around it.
void ExpectRuleResult(const RuleCase& c);

Bytes U32(uint32_t value);
Bytes Concat(const std::vector<Bytes>& parts);
// Bytes 1, 2, ... n (wrapping at 256): content whose every byte's place shows.
Bytes Counting(size_t n, uint8_t first = 1);
