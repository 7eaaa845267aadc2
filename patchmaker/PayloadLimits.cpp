/*
 * Compares a byte count with a fixed limit; a count equal to the limit passes and leaves error
 * alone, a larger one puts both figures into it.
 */
#include "PayloadLimits.h"

namespace {
// Shifting by 20 bits divides by 1,048,576 and drops the remainder: 629,145,600 bytes give 600
// MiB.
std::string MiB(uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }
}  // namespace

bool CheckPayloadSize(uint64_t payloadBytes, std::string& error) {
    if (payloadBytes <= kLargestPayload) return true;
    error = "the packed payload would be " + std::to_string(payloadBytes) + " bytes; the installer carries at most " +
            std::to_string(kLargestPayload) + " bytes (" + MiB(kLargestPayload) +
            ") of packed patch data, since it must fit the 32-bit program's address space";
    return false;
}

bool CheckEntrySize(uint64_t fileBytes, std::string& error) {
    if (fileBytes <= kLargestEntry) return true;
    error = std::to_string(fileBytes) + " bytes; a file of the payload holds at most " +
            std::to_string(kLargestEntry) + " bytes (the ZIP format's 32-bit sizes)";
    return false;
}
