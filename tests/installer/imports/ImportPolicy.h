#pragma once
// Which DLLs a shipped program may name in its import and delay-load tables.
//
// Windows loads an imported DLL before any of the program's own code runs, so
// restricting the DLL search at start cannot protect these. A DLL that is not
// one of the "known DLLs" is looked for in the program's folder first: a
// dbghelp.dll lying beside Qimbal.exe in a Downloads folder would run as the
// player. Known DLLs, those listed under the registry key
// "HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs", are
// always mapped from the system folder.
//
// The list allowed here is the part of that key common to every Windows from
// 7 to 11 that a program of ours could need, plus ntdll.dll, which every
// process has mapped before it starts. Nothing else is allowed, with one
// exception: comctl32.dll for a program whose manifest depends on the common
// controls assembly (Qimbal.exe), because side-by-side activation then takes
// it from the system's assembly store, never from the program's folder. Before
// adding a DLL here, check that every supported Windows lists it in KnownDLLs.
#include <string>
#include <vector>

// Whether a program may import name (matched without regard to case);
// sideBySide names the DLLs its manifest binds through side-by-side assemblies.
bool IsAllowedImport(const std::string& name, const std::vector<std::string>& sideBySide);
