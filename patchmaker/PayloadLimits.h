#pragma once
// How large a payload, and a file in it, the shipped installer carries. One
// place for both figures: qimbal-pack refuses above them, before it writes
// anything, and says the figure.
#include <cstdint>
#include <string>

// The payload (the ZIP archive in the installer's resource) is part of the
// 32-bit program's image, which the system maps whole, in one piece of the
// address space below 2 GiB, when the program starts; the installer then reads
// the archive where it is mapped and writes each file in pieces, so that its
// own memory does not grow with the payload. Measured with
// bench/payload-ceiling.sh (incompressible filler, so the payload is as large
// as the file) on the shipped Qimbal.exe under Wine 8.0 through qemu-user,
// 2026-12-16: payloads of 630,099,674, 944,768,434 and 1,049,658,019 bytes
// (image sizes up to 1,051,013,120) started and installed; 1,102,102,814 and
// 1,154,547,604 bytes did not start ("not enough memory"), also with the
// program marked large-address-aware, so it is not. The refusal stays well
// below the largest that installed, for systems that keep more of the
// address space for themselves.
const uint64_t kLargestPayload = 600ull << 20;

// An entry's sizes are 32-bit fields of the ZIP format without its 64-bit
// extension, which the payload does not use (minizip adds it from 0xFFFFFFFF
// bytes on); the installer writes each entry in pieces, so no other limit
// holds for one file.
const uint64_t kLargestEntry = 0xFFFFFFFEull;

// False, with the figure, for a payload of more than kLargestPayload bytes.
bool CheckPayloadSize(uint64_t payloadBytes, std::string& error);
// False, with the figure, for a file of more than kLargestEntry bytes.
bool CheckEntrySize(uint64_t fileBytes, std::string& error);
