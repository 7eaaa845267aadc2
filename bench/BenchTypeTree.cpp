// ostrak-bench-tree <asset file> <object KiB>: an asset file with a type tree
// whose one object is an array of items, each holding an array of elements
// that read no bytes (each a field of size 0), every count as large as the bytes left allow, and the
// same bytes as the object's whole-object replacement file. Read element by
// element such an object takes work that grows with the square of its size.
#include "SerializedFileBuilder.h"
#include "WholeFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
const int32_t kClass = 21;

TypeNode Node(const char* type, const char* name, int32_t size, uint32_t children, int32_t isArray = 0) {
    return TypeNode{type, name, size, isArray, 1, 0, children};
}

std::vector<TypeNode> Tree() {
    return {Node("Thing", "Base", -1, 1),    Node("vector", "m_Items", -1, 1), Node("Array", "Array", -1, 2, 1),
            Node("int", "size", 4, 0),       Node("Item", "data", -1, 1),      Node("vector", "m_Empty", -1, 1),
            Node("Array", "Array", -1, 2, 1), Node("int", "size", 4, 0),       Node("Nothing", "data", 0, 1),
            Node("Empty", "m_Empty", 0, 0)};
}

Bytes Object(uint32_t bytes) {
    const uint32_t items = (bytes - 4) / 4;
    Bytes object;
    AppendU32(object, items);
    for (uint32_t i = 0; i < items; ++i) AppendU32(object, 4 * (items - i - 1));  // the bytes after the count
    return object;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <asset file> <object KiB>\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const Bytes object = Object(uint32_t(std::strtoul(argv[2], nullptr, 10)) * 1024);
    SerializedFileBuilder builder;
    builder.AddType(kClass, Tree()).AddObject(kClass, object);
    std::filesystem::create_directories(path + "_unpak");
    WriteFileBytes(path, builder.Build().bytes);
    WriteFileBytes(path + "_unpak/0_type_21", object);
    return 0;
}
