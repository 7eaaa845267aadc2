/*
 * Reads and writes whole files in binary mode, so line ends pass through unchanged, and turns
 * stream failures into messages.
 */
#include "WholeFile.h"

#include "PayloadLayout.h"

#include <fstream>
#include <iterator>

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Shown(path) + ": cannot open";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = Shown(path) + ": cannot read";
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close, which flushes the last buffered bytes, so a late failure is caught; a
    // failed open leaves the stream failed too.
    if (!out) {
        error = Shown(path) + ": cannot write";
        return false;
    }
    return true;
}
