#include "AssetPacker.h"

int main(int argc, char* argv[]) {
    CAssetPacker packer(argc, argv);
    return packer.ExitCode();
}
