#pragma once
// The installer's payload: the custom resource of type "DAT", id 132 and
// language 2052 (Chinese, PRC) that holds the patch as a ZIP archive. An
// installer without it is not one of ours, and nothing is packed into it.
#include "PeImage.h"

#include <cstdint>
#include <string>
#include <vector>

// The payload's bytes; false and the reason when image has no payload resource.
bool ReadPayloadResource(const PeImage& image, std::vector<uint8_t>& payload, std::string& error);

// Replaces the payload with payload, keeping every other resource as it is.
// Taken by value, so that a caller done with its payload moves it in rather
// than have a second copy made of hundreds of megabytes.
// background, when not empty, takes the place of the window's picture
// (BackgroundBitmap.h) in the same step.
bool ReplacePayloadResource(PeImage& image, std::vector<uint8_t> payload, std::string& error,
                            std::vector<uint8_t> background = std::vector<uint8_t>());
