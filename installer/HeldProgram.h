#pragma once
// The program the installation writes and then starts (the repacker), held
// open from its write until its start so that nobody can change, replace or
// delete it in between: the installation's own handles never share writing
// or deleting, and one of them is open at every moment. Reading stays shared,
// so that Windows can open the file to start it. Before the start the bytes
// are read back through the hold and checked against the archive's CRC-32,
// which would tell any change made while the hold passed from the writing
// handle to the reading one.
#include "CFile.h"
#include "CString.h"

#include <windows.h>

#include <cstdint>

class HeldProgram {
public:
    explicit HeldProgram(const CStringW& target)
        : m_target(target), m_path(target), m_held(INVALID_HANDLE_VALUE), m_crc(0) {}
    ~HeldProgram() { Release(); }

    // Whether target (an extraction's target path) is this program's entry.
    bool IsFor(const CStringW& target) const;
    // Where the program is written instead of its target, before the
    // extraction: a place whose path is short enough to start it by.
    void PlaceAt(const CStringW& path) { m_path = path; }
    // Creates the file (or truncates it) and opens it in file, for the
    // extraction to write in pieces; the handle shares reading only. False
    // when it cannot be created.
    bool OpenForWriting(CFile& file);
    // Closes file (opened by OpenForWriting, and written whole) and holds the
    // program from then on; crc is what the archive records for its bytes.
    // False when it cannot be held.
    bool HoldWritten(CFile& file, uint32_t crc);
    bool IsHeld() const { return m_held != INVALID_HANDLE_VALUE; }
    // True when the held file's bytes still have the archive's CRC-32.
    bool IsUnchanged() const;
    // Lets go of the file: once the program has started, or to delete it.
    void Release();
    // Where the program's file is: its target, unless placed elsewhere.
    const CStringW& Path() const { return m_path; }

private:
    HeldProgram(const HeldProgram&) = delete;
    HeldProgram& operator=(const HeldProgram&) = delete;

    CStringW m_target;
    CStringW m_path;
    HANDLE m_held;
    uint32_t m_crc;
};
