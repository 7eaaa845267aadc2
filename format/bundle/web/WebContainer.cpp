#include "WebContainer.h"

#include "BundleFileStreams.h"
#include "BundleFiles.h"
#include "BundleWriter.h"
#include "DecimalText.h"
#include "FileApi.h"
#include "FileReadAt.h"

#include <algorithm>

bool WebContainer::Decode(CFile& bundle, CFile& body, std::vector<BundleEntry>& entries, CStringA& reason) {
    return DecodeBundleFile(bundle, body, m_header, entries, reason);
}

bool WebContainer::ReadHeader(CFile& bundle, CStringA& reason) {
    std::vector<unsigned char> start(size_t(std::min<uint64_t>(bundle.GetLength(), 4096)));
    return ReadFileAt(bundle, 0, uint32_t(start.size()), start.data(), reason) &&
           ReadBundleHeader(ImageView(start.data(), start.size()), bundle.GetLength(), m_header, reason);
}

// The directory opens the body: only that much of an LZMA body is decoded.
bool WebContainer::ReadInnerNames(CFile& bundle, std::vector<CStringA>& names, CStringA& reason) {
    std::vector<BundleEntry> entries;
    if (!ReadBundleDirectoryAlone(bundle, m_header, entries, reason)) return false;
    names.clear();
    for (const BundleEntry& entry : entries) names.push_back(entry.name);
    return true;
}

CStringA WebContainer::Identity() const {
    return CStringA(m_header.kind == BundleKind::Web ? "UnityWeb " : "UnityRaw ") + DecimalText(m_header.format) +
           ", " + m_header.playerVersion + ", " + m_header.engineVersion;
}

// The directory keeps its names and so its size; the files follow it in
// its order, where the first one began, each at a multiple of 4.
bool WebContainer::LayOut(const std::vector<BundleEntry>& decoded, std::vector<BundleEntry>& rebuilt, CStringA&) {
    uint64_t first = UINT32_MAX;
    for (const BundleEntry& entry : decoded) first = std::min<uint64_t>(first, entry.offset);
    LayOutBundleEntries(rebuilt, decoded.empty() ? 0 : first);
    return true;
}

// The stream keeps the original's properties, whose dictionary the engine sized its reader for.
bool WebContainer::Write(CFile& original, const std::vector<BundleEntry>& rebuilt, BundleInnerFiles& files, CFile& out,
                         const CStringA&, CStringA& reason) {
    unsigned char properties[5];
    std::copy(kDefaultLzmaProperties, kDefaultLzmaProperties + 5, properties);
    if (m_header.kind == BundleKind::Web &&
        !ReadFileAt(original, m_header.headerSize, sizeof properties, properties, reason))
        return false;
    FileByteSink sink(out, "it could not be written");
    std::vector<unsigned char> header;
    if (!WriteBundle(m_header, properties, rebuilt, files, sink, header, reason)) return false;
    try {
        out.Seek(0, CFile::begin);
        out.Write(header.data(), static_cast<UINT>(header.size()));
    } catch (CFileException* e) {
        reason = CStringA("it could not be written: ") + FileErrorText(*e);
        e->Delete();
        return false;
    }
    return true;
}
