/*
 * Restricts the DLL search before the packer does anything, then returns its exit code.
 */
#include "AssetPacker.h"
#include "DllSearch.h"

int main(int argc, char* argv[]) {
    RestrictDllSearchToSystemFolder();
    CAssetPacker packer(argc, argv);
    return packer.ExitCode();
}
