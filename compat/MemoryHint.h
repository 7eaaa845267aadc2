#pragma once
// Tells the system how a large buffer will be used; a hint only, ignored where
// the system has none to give.
#include <cstdint>

// Large pages spare the many page faults of filling a fresh buffer of hundreds
// of megabytes.
void AdviseLargeBuffer(unsigned char* bytes, uint64_t n);
