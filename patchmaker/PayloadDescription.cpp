/*
 * Streams an archive's entries through a sink that keeps only the description entry's bytes, then
 * parses them and accepts the result only if writing it out again gives the same text.
 */
#include "PayloadDescription.h"

#include "ArchiveReader.h"

namespace {
class DescriptionSink : public EntryDataSink {
public:
    bool StartEntry(const ArchiveEntry& entry, std::string&) override {
        // Set anew at each entry, so pieces of other entries are dropped, while m_found stays set
        // once a match has passed.
        m_taking = entry.name == kDescriptionName;
        m_found = m_found || m_taking;
        return true;
    }
    bool WritePiece(const uint8_t* bytes, size_t count, std::string&) override {
        if (m_taking) m_text.append(reinterpret_cast<const char*>(bytes), count);
        return true;
    }
    bool EndEntry(std::string&) override { return true; }

    bool Found() const { return m_found; }
    const std::string& Text() const { return m_text; }

private:
    bool m_taking = false;
    bool m_found = false;
    std::string m_text;
};
}  // namespace

bool ReadPayloadDescription(const std::vector<uint8_t>& archive, bool& described, std::string& text,
                            PatchDescription& description, std::string& error) {
    DescriptionSink sink;
    if (!ReadArchiveData(archive, sink, error)) return false;
    // Set before the text is checked, so a damaged description returns false with described true.
    described = sink.Found();
    if (!described) return true;
    text = sink.Text();
    std::string why;
    if (!ReadPatchDescription(text, description, why) || WritePatchDescription(description) != text) {
        error = std::string("the payload's ") + kDescriptionName + " is damaged" + (why.empty() ? "" : ": " + why);
        return false;
    }
    return true;
}
