/*
 * Narrows the DLL search, then hands over the arguments.
 */
#include "DllSearch.h"
#include "ExportProgram.h"

int main(int argc, char* argv[]) {
    RestrictDllSearchToSystemFolder();
    return RunExportProgram(argc, argv);
}
