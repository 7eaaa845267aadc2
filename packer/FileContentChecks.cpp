// What makes a replacement file that the pack would use write garbage into
// the game, or change nothing, judged on the file and on the object the rule
// would write from it.
#include "PatchCheck.h"

#include "DdsHeader.h"
#include "DecimalText.h"
#include "FileReadAt.h"
#include "FontLayout.h"
#include "Utf8.h"
#include "ObjectFields.h"
#include "ObjectPlanner.h"
#include "ObjectStrings.h"
#include "TypeTreeReader.h"

#include <cstring>

namespace {
const unsigned char kDdsMagic[4] = {'D', 'D', 'S', ' '};
const uint32_t kDdsHeaderStructSize = 124;
const uint32_t kDdsHeaderSizeField = 4;
// Text boxes named in one finding before the rest are only counted.
const size_t kTextBoxesNamed = 10;

// The header's own faults, which make every other field meaningless.
bool DdsHeaderFault(const ImageView& dds, CStringA& fault) {
    uint32_t headerSize = 0;
    if (dds.Size() < kDdsHeaderSize)
        fault = "it has " + DecimalText(dds.Size()) + " bytes, fewer than a DDS header's 128, so the texture stays as stored";
    else if (std::memcmp(dds.At(0), kDdsMagic, sizeof kDdsMagic) != 0)
        fault = "it does not begin with the DDS magic \"DDS \"";
    else if (!dds.ReadU32LE(kDdsHeaderSizeField, headerSize) || headerSize != kDdsHeaderStructSize)
        fault = "its header size is " + DecimalText(headerSize) + ", not 124";
    else if (DdsFourCC(dds) == kDdsFourCCDX10)
        fault = "it has a DX10 extended header, whose 20 bytes would be written as pixels";
    return !fault.IsEmpty();
}

size_t CountTexts(const TextBoxSource& source, size_t from) {
    size_t count = 0, at;
    while (from <= source.bytes.size() && FindTextBoxSeparator(source.bytes.data(), source.bytes.size(), from, at)) {
        ++count;
        from = at + kTextBoxSeparatorSize;
    }
    return count;
}

CStringA IndexList(const std::vector<uint32_t>& indices) {
    CStringA list;
    for (size_t i = 0; i < indices.size() && i < kTextBoxesNamed; ++i) list += (i ? ", " : "") + DecimalText(indices[i]);
    if (indices.size() > kTextBoxesNamed) list += " and " + DecimalText(indices.size() - kTextBoxesNamed) + " more";
    return list;
}
}  // namespace

void PatchCheck::CheckDds(CheckFinding& finding, const ObjectContext& ctx, const LoadedFile& file) const {
    ImageView dds(file.bytes.get(), file.length);
    CStringA fault;
    if (DdsHeaderFault(dds, fault)) return finding.Add(CheckStatus::Error, fault);
    if (m_metadata.File().ObjectsBigEndian())
        return finding.Add(CheckStatus::Error, CStringA("the texture ") + kBigEndianTextureCause + ": the pack refuses it");
    NameField name;
    TextureHeader stored;
    CStringA cause;
    TextureFieldRows rows(m_metadata.File());
    const TextureLayout* row = rows.RowFor(ctx.info, cause);
    if (!row) return finding.Add(CheckStatus::Error, "the texture: " + cause + ": the pack refuses it");
    if (!ReadNameField(ctx.object, name) || !ReadTextureHeader(ctx.object, ctx.info.byteSize, name.size, stored, *row))
        return;
    DdsPixelFormat format;
    // A stored format with no DDS form here has nothing to compare with.
    if (!DdsPixelFormatFor(stored.format, format)) return;
    const CStringA formatName = CStringA(TextureFormatName(stored.format)) + " (format " + DecimalText(stored.format) + ")";
    if (!DdsPixelFormatMatches(format, dds))
        return finding.Add(CheckStatus::Error, "its pixel format is not the texture's " + formatName);
    uint32_t width = 0, height = 0;
    dds.ReadU32LE(kDdsWidth, width);
    dds.ReadU32LE(kDdsHeight, height);
    if (width != stored.width || height != stored.height)
        finding.Add(CheckStatus::Warning, "it changes the texture's size from " + DecimalText(stored.width) + "x" +
                                              DecimalText(stored.height) + " to " + DecimalText(width) + "x" +
                                              DecimalText(height) + ": what places pictures on it (a sprite atlas) "
                                              "may expect the old size");
    if (stored.mipIsCount) return CheckDdsLevels(finding, stored, format, formatName, dds, width, height);
    // A later engine's flag is set from the file's count: one level or the full chain.
    if (m_metadata.File().Format().version != 9) {
        uint32_t levels = 0;
        bool flag;
        dds.ReadU32LE(kDdsMipMapCount, levels);
        if (!MipFlagForLevels(width, height, levels, flag)) return finding.Add(CheckStatus::Error, MipFlagCause(width, height, levels));
        TextureHeader asCount = stored;
        asCount.mipCount = stored.mipMap ? FullChainLevels(stored.width, stored.height) : 1;
        return CheckDdsLevels(finding, asCount, format, formatName, dds, width, height);
    }
    const uint64_t expected = DdsPixelDataSize(format, width, height, stored.mipMap);
    const uint64_t pixels = file.length - kDdsHeaderSize;
    if (pixels == expected) return;
    finding.Add(CheckStatus::Error, "its pixel data has " + DecimalText(pixels) + " bytes; " + DecimalText(width) + "x" +
                                        DecimalText(height) + " in " + formatName + " with " +
                                        (stored.mipMap ? "the full mip chain" : "one level, as the texture has no mips") +
                                        " takes " + DecimalText(expected));
}

// A later engine's texture stores its count of levels, which the repacker
// takes from the file's header: the data must hold that many levels.
void PatchCheck::CheckDdsLevels(CheckFinding& finding, const TextureHeader& stored, const DdsPixelFormat& format,
                                const CStringA& formatName, const ImageView& dds, uint32_t width,
                                uint32_t height) const {
    uint32_t levels = 0;
    dds.ReadU32LE(kDdsMipMapCount, levels);
    if (levels == 0) levels = 1;
    if (width == stored.width && height == stored.height && levels != stored.mipCount)
        finding.Add(CheckStatus::Warning, "it has " + DecimalText(levels) + " mip level(s), the texture " +
                                              DecimalText(stored.mipCount) + ": the texture takes the file's count");
    const uint64_t expected = DdsPixelDataSizeOfLevels(format, width, height, levels);
    const uint64_t pixels = dds.Size() - kDdsHeaderSize;
    if (pixels == expected) return;
    finding.Add(CheckStatus::Error, "its pixel data has " + DecimalText(pixels) + " bytes; " + DecimalText(width) + "x" +
                                        DecimalText(height) + " in " + formatName + " with " + DecimalText(levels) +
                                        " mip level(s), as its header says, takes " + DecimalText(expected));
}

void PatchCheck::CheckXml(CheckFinding& finding, const LoadedFile& file) const {
    const unsigned char* text = file.bytes.get();
    uint64_t length = file.length;
    if (StartsWithByteOrderMark(text, length)) {
        text += sizeof kByteOrderMark;
        length -= sizeof kByteOrderMark;
    }
    for (uint64_t i = 0; i < length;) {
        int n = Utf8SequenceLength(text, i, length);
        if (n == 0)
            return finding.Add(CheckStatus::Warning, "it is not valid UTF-8 (from text byte " + DecimalText(i) + ")");
        i += n;
    }
}

// Only files that carry type trees can be checked so; a font's object is its
// name and 36 kept bytes followed by the file.
void PatchCheck::CheckByTypeTree(CheckFinding& finding, const ObjectContext& ctx) const {
    const TypeTreeNode* tree = TypeTreeOf(m_trees, ctx.info);
    if (!tree) return;
    TypeTreeReader reader(m_metadata.File().ObjectView(const_cast<unsigned char*>(m_rebuilt.data()), m_rebuilt.size()));
    if (reader.WithReferenceTypes(m_trees).ReadWhole(*tree)) return;
    finding.Add(CheckStatus::Error, "the object it makes does not read as its fields by the file's type tree: " +
                                        reader.Mismatch());
}

// A Font's whole object (a later engine's, or format 9's rebuilt bitmap
// font), stored without a tree, is vouched for by its engine's layout (what
// ostrak-export --apply-fonts writes by): the object it makes reads as a Font
// to its last byte, or the pack would give the game one it misreads. False
// where no layout is known, to be checked by its strings.
bool PatchCheck::CheckByFontLayout(CheckFinding& finding, const ObjectContext& ctx) const {
    CStringA cause;
    const SerializedFile& file = m_metadata.File();
    if (ctx.info.typeId != ClassOfKind(ObjectKind::Font).typeId || file.ObjectsBigEndian()) return false;
    const FontLayout* layout = FontLayoutOfFile(file, cause);
    if (!layout) return false;
    FontFields fields;
    if (!ReadFontFields(file.ObjectView(const_cast<unsigned char*>(m_rebuilt.data()), m_rebuilt.size()), *layout, fields, cause))
        finding.Add(CheckStatus::Error, "the object it makes does not read by its engine's Font layout (" + cause + ")");
    return true;
}

// Without a type tree, all that can be vouched for is a file that changes
// only texts the scan finds in the stored object, each with a length that
// its bytes bear out: what the strings apply writes, and what a careful hand
// edit does. Anything else may be right, but nothing here can tell.
void PatchCheck::CheckByStrings(CheckFinding& finding, const ObjectContext& ctx) {
    Bytes stored(ctx.info.byteSize);
    CStringA cause;
    if (!stored.empty() && !ReadFileAt(m_source, ctx.objectStart, ctx.info.byteSize, stored.data(), cause)) return;
    const SerializedFile& file = m_metadata.File();
    const ImageView storedView = file.ObjectView(stored.data(), stored.size());
    const std::vector<StoredString> strings =
        ScanStrings(storedView, ScanStart(ctx.info, storedView, m_metadata.File().Layout()));
    uint64_t first = 0;
    const ImageView rebuiltView = file.ObjectView(m_rebuilt.data(), m_rebuilt.size());
    std::vector<StoredString> placed;
    if (DiffersOnlyInStrings(storedView, strings, rebuiltView, first, &placed)) {
        // The strings export and apply read the object it makes by the scan too.
        if (!ScanFindsJust(rebuiltView, ScanStart(ctx.info, rebuiltView, m_metadata.File().Layout()), placed, first))
            finding.Add(CheckStatus::Warning, "the scan finds other strings in the object it makes than the texts it "
                                              "changed (from byte " + DecimalText(first) +
                                              "): the strings export would read it otherwise");
        return;
    }
    finding.Add(CheckStatus::Warning, "its structure was not checked (the asset file has no type tree for the class): "
                                      "it first differs from the stored object at byte " + DecimalText(first) +
                                      ", outside the strings that the scan finds there");
    finding.stopsPatch = true;
}

// The stored bytes are read only when the sizes agree.
void PatchCheck::CheckAgainstStored(CheckFinding& finding, const ObjectContext& ctx) {
    if (m_rebuilt.size() != ctx.info.byteSize) return;
    Bytes stored(ctx.info.byteSize);
    CStringA cause;
    if (!stored.empty() && !ReadFileAt(m_source, ctx.objectStart, ctx.info.byteSize, stored.data(), cause)) return;
    if (stored == m_rebuilt) finding.Add(CheckStatus::Warning, "the object already stores what it holds");
}

void PatchCheck::CheckRoundTrip(CheckFinding& finding, const ObjectContext& ctx) {
    ObjectPlanner planner(m_metadata.File(), m_source);
    ObjectPlan plan;
    if (planner.PlanOne(ctx.index, plan) && plan.verdict == Verdict::NotExact)
        finding.Add(CheckStatus::Warning, "the object's round trip is not exact (" + plan.note + ")");
}

void PatchCheck::CheckTextBoxes(CheckFinding& finding, const TextBoxSource& source) const {
    const size_t texts = CountTexts(source, 0);
    const size_t boxes = m_textBoxesReplaced + m_textBoxesKept.size();
    finding.className = ClassOfKind(ObjectKind::TextBox).name;
    if (boxes == 0) return finding.Add(CheckStatus::Warning, "the asset file has no text boxes for its " + DecimalText(texts) + " texts");
    if (!m_textBoxesKept.empty())
        finding.Add(CheckStatus::Warning, "it holds " + DecimalText(texts) + " texts for " + DecimalText(boxes) +
                                              " text boxes; text boxes " + IndexList(m_textBoxesKept) + " stay unchanged");
    const size_t unused = CountTexts(source, source.cursor);
    if (unused > 0)
        finding.Add(CheckStatus::Warning, "it holds " + DecimalText(texts) + " texts for " + DecimalText(boxes) +
                                              " text boxes; the last " + DecimalText(unused) + " are not used");
}
