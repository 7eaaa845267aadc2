// ostrak-payload <patch data folder> <repacker exe> <archive>: writes the
// installer's payload archive.
#include "PayloadWriter.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <patch data folder> <repacker exe> <archive>\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!WritePayload(PayloadSources{argv[1], argv[2]}, argv[3], error)) {
        std::fprintf(stderr, "ostrak-payload: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
