// ostrak-bench-durable-copy SOURCE TARGET: the durable copy by the Windows
// calls, the baseline of the Windows build's rebuild benchmark: the source
// copied to a file beside the target, that file flushed, then moved over the
// target in one step that is on the disk when it returns.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
int Fail(const char* step, const std::string& path) {
    std::fprintf(stderr, "ostrak-bench-durable-copy: %s %s failed: error %lu\n", step, path.c_str(), GetLastError());
    return 1;
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ostrak-bench-durable-copy SOURCE TARGET\n");
        return 2;
    }
    const std::string source = argv[1], target = argv[2], beside = target + ".new";
    if (!CopyFileA(source.c_str(), beside.c_str(), FALSE)) return Fail("the copy to", beside);
    HANDLE file = CreateFileA(beside.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail("opening", beside);
    const bool flushed = FlushFileBuffers(file);
    CloseHandle(file);
    if (!flushed) return Fail("the flush of", beside);
    if (!MoveFileExA(beside.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Fail("the move over", target);
    return 0;
}
