#pragma once
// Where a program looks for the DLLs it loads by name while it runs. Windows
// looks in the program's own folder first, so a DLL lying beside a program in
// a Downloads folder or a copied game folder would run in its place; each
// program therefore restricts the search to the system folder as the first
// thing it does. (The DLLs a program imports are chosen before any of its code
// runs; those are kept to the ones Windows always takes from the system folder.)

#ifdef _WIN32
// Restricts the search to the system folder. False where the system lacks the
// call (very old Windows without its update); the search then stays as it was.
bool RestrictDllSearchToSystemFolder();
#else
// Linux programs find their libraries through the dynamic loader's own paths.
inline bool RestrictDllSearchToSystemFolder() { return true; }
#endif
