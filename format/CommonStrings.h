#pragma once
// The engine's built-in strings that type-tree nodes of the later formats name
// by an offset with bit 31 set, instead of carrying them in their own buffer.
#include <cstdint>

const uint32_t kCommonStringFlag = 0x80000000u;

// The string at that offset (bit 31 cleared); null where no string of the
// table begins there, as a newer engine's may not.
const char* CommonString(uint32_t offset);
// The offset of the string in the table, where it is one of them.
bool CommonStringOffset(const char* text, uint32_t& offset);
