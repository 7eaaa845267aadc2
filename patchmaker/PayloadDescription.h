#pragma once
// The description a payload carries, read the way the installer reads it.
#include "PatchDescription.h"

#include <cstdint>
#include <string>
#include <vector>

// described: whether archive holds a description entry; when it does, its
// text and what it says. False and the reason when the archive is damaged or
// the description is not one qimbal-pack writes.
bool ReadPayloadDescription(const std::vector<uint8_t>& archive, bool& described, std::string& text,
                            PatchDescription& description, std::string& error);
