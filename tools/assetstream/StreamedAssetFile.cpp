/*
 * Streams a serialized asset file to disk in two phases: a plan of object types and sizes, then
 * the object bytes in the same order. PlanObject fills the table, and Open turns it into
 * placements, creates the file and writes the front. Write and EndObject then advance a cursor,
 * m_current and m_written, through the planned sizes, and Close accepts the file once the cursor
 * has passed the last one. Calls out of this order throw std::logic_error.
 */
#include "StreamedAssetFile.h"

#include "SerializedFile.h"
#include "SerializedFormat.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {
const size_t kWriteBuffer = size_t(1) << 20;
uint64_t RoundUp(uint64_t value, uint32_t to) { return (value + to - 1) / to * to; }
}  // namespace

StreamedAssetFile::StreamedAssetFile(const SerializedFileBuilder& types) : m_builder(types) {
    // An object already in the builder would shift its table indexes against m_sizes, which Open
    // pairs by position.
    if (m_builder.ObjectCount() != 0) throw std::logic_error("StreamedAssetFile: the builder already holds objects");
}

StreamedAssetFile::~StreamedAssetFile() {
    if (m_file) std::fclose(m_file);
}

void StreamedAssetFile::Fail(const std::string& cause) const { throw std::runtime_error(m_path + ": " + cause); }

void StreamedAssetFile::PlanObject(int32_t typeId, uint32_t size) {
    if (m_file) throw std::logic_error("StreamedAssetFile: objects are planned before the file is opened");
    // An empty object stands in for it: the table entry's place and size are
    // filled in once the whole table is known.
    m_builder.AddObject(typeId, Bytes());
    m_sizes.push_back(size);
}

// The builder writes the metadata of the planned table with every object
// empty; the parsed copy then gets each object's real place and the file's size.
void StreamedAssetFile::Open(const std::string& path) {
    m_path = path;
    BuiltFile front = m_builder.Build();
    const SerializedFormat& format = *FindSerializedFormat(m_builder.Format());
    m_alignment = format.keepsDataOrder ? ObjectAlignmentOfEngine(m_builder.Engine().c_str()) : 8;
    // For example, sizes 5 and 3 at alignment 8 start at 0 and 8 in the data area, which ends at
    // 11, or at 16 when the last object is padded too.
    m_padsLastObject = format.padsLastObject;
    uint64_t end = 0;
    std::vector<uint64_t> starts;
    for (size_t i = 0; i < m_sizes.size(); ++i) {
        starts.push_back(end);
        end += m_sizes[i];
        if (m_padsLastObject || i + 1 < m_sizes.size()) end = RoundUp(end, m_alignment);
        if (front.dataOffset + end > 0xFFFFFFFFull && !format.wideHeader)
            Fail("the planned objects make a file of 4 GiB or more");
    }
    m_fileSize = front.dataOffset + end;
    SerializedFile file(ImageView(front.bytes.data(), front.bytes.size()), m_fileSize);
    if (!file.Parse()) Fail(std::string("the metadata does not parse: ") + file.Error());
    // Placements and size go in before the front is written, because the stream never seeks back.
    // The file is created after that, so a plan that fails leaves an existing file at the path
    // untouched.
    for (size_t i = 0; i < m_sizes.size(); ++i) file.SetObjectPlacement(uint32_t(i), starts[i], m_sizes[i]);
    file.SetFileSize(m_fileSize);

    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) Fail(std::string("it cannot be created: ") + std::strerror(errno));
    std::setvbuf(m_file, nullptr, _IOFBF, kWriteBuffer);
    Put(front.bytes.data(), front.bytes.size());
    m_current = 0;
    m_written = 0;
}

void StreamedAssetFile::Put(const void* bytes, size_t n) {
    if (n != 0 && std::fwrite(bytes, 1, n, m_file) != n) Fail(std::string("it cannot be written: ") + std::strerror(errno));
}

void StreamedAssetFile::Write(const void* bytes, size_t n) {
    if (!m_file || m_current >= m_sizes.size()) throw std::logic_error("StreamedAssetFile: no object is being written");
    if (m_written + n > m_sizes[m_current]) throw std::logic_error("StreamedAssetFile: object longer than planned");
    Put(bytes, n);
    m_written += n;
}

void StreamedAssetFile::EndObject() {
    if (!m_file || m_current >= m_sizes.size() || m_written != m_sizes[m_current])
        throw std::logic_error("StreamedAssetFile: object shorter than planned");
    static const unsigned char zeros[16] = {};
    const bool last = m_current + 1 == m_sizes.size();
    // Each object starts at a multiple of the alignment, so its own length is enough to find the
    // padding: 5 bytes at alignment 8 take 3 zeros.
    if (m_padsLastObject || !last) Put(zeros, size_t(RoundUp(m_written, m_alignment) - m_written));
    ++m_current;
    m_written = 0;
}

void StreamedAssetFile::WriteObject(const Bytes& bytes) {
    Write(bytes.data(), bytes.size());
    EndObject();
}

uint64_t StreamedAssetFile::Close() {
    if (!m_file || m_current != m_sizes.size()) throw std::logic_error("StreamedAssetFile: objects left unwritten");
    std::FILE* file = m_file;
    // Cleared before fclose, so that the destructor cannot close the stream again when Fail
    // throws. Buffered bytes are flushed here, so a write error may first show at this point.
    m_file = nullptr;
    if (std::fclose(file) != 0) Fail(std::string("it cannot be written: ") + std::strerror(errno));
    return m_fileSize;
}
