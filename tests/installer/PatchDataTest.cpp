// The sample patch data has the shape the game and the repacker expect: four
// text tables and a well-formed font web bundle.
#include "SerializedFile.h"
#include "BigEndianReader.h"
#include "SerializedFileBuilder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <algorithm>

namespace {
const std::string kTablesFolder = std::string(OSTRAK_PATCH_DATA) + "/Brinefall_Data/resources.assets_unpak/";
const char kHeader[] = "ID;EN;FR;GE;IT;SP;NL;PO;SW;RU;CN;JP;KR;PL";
const size_t kColumns = 14;

// Splits on CR LF only. A lone CR or LF stays inside its line and clears onlyCrLf, and an
// unterminated last line is not returned at all, so the line count covers finished lines only.
std::vector<std::string> SplitLines(const std::string& text, bool& onlyCrLf) {
    std::vector<std::string> lines;
    onlyCrLf = true;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // Moves i onto the LF and start just past it. For "a\r\nb\r\n" the first match is at i
            // = 1: "a" is stored, i becomes 2 and start becomes 3.
            start = ++i + 1;
        } else if (text[i] == '\r' || text[i] == '\n') {
            onlyCrLf = false;
        }
    }
    if (start != text.size()) onlyCrLf = false;  // a last line without its line end
    return lines;
}

std::vector<std::string> SplitColumns(const std::string& line) {
    // Starting with one empty column makes n separators give n + 1 columns, so "a;;b" gives three
    // with the middle one empty, and an empty line gives one.
    std::vector<std::string> columns(1);
    for (char c : line) {
        if (c == ';') columns.emplace_back();
        else columns.back() += c;
    }
    return columns;
}

// Decodes UTF-8; false on a malformed sequence.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        // The lead byte's high bits tell how many bytes follow: 0 for none, 110 for one, 1110 for
        // two, 11110 for three. A continuation byte (10) in lead position gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= text.size()) return false;
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. E6 B1 89 starts as 6, becomes 0x1B1 after the second byte and 0x6C49
        // after the third.
        uint32_t point = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = text[i + size_t(k)];
            if ((next & 0xC0) != 0x80) return false;
            point = point << 6 | (next & 0x3F);
        }
        out.push_back(point);
        i += size_t(extra) + 1;
    }
    return true;
}

bool IsChinese(uint32_t point) { return point >= 0x4E00 && point <= 0x9FFF; }

// Chinese text as the game's renderer wants it: a space after each Chinese character.
bool IsSpacedChinese(const std::string& text) {
    std::vector<uint32_t> points;
    if (!DecodeUtf8(text, points) || points.empty()) return false;
    bool sawChinese = false;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!IsChinese(points[i])) continue;
        sawChinese = true;
        // A Chinese character at the very end fails too: the space is wanted after the last one as
        // well. Other characters, punctuation included, need no space.
        if (i + 1 >= points.size() || points[i + 1] != ' ') return false;
    }
    // Text without a single character in the range fails, so a cell left in English is caught.
    return sawChinese;
}

struct TableCase {
    const char* file;
    size_t lines;
};

class TextTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(TextTableTest, IsAUtf8TableWithCrLfLinesAndSpacedChineseInTheEnColumn) {
    Bytes bytes = ReadFileBytes(kTablesFolder + GetParam().file);
    std::string text(bytes.begin(), bytes.end());
    ASSERT_GE(text.size(), 3u);
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";

    bool onlyCrLf = false;
    std::vector<std::string> lines = SplitLines(text, onlyCrLf);
    EXPECT_TRUE(onlyCrLf) << "every line ends with CR LF";
    // Fatal, because lines[0] is read next and an empty list would have no such element.
    ASSERT_EQ(lines.size(), GetParam().lines);
    EXPECT_EQ(lines[0], kHeader);
    // Starts after the header, whose second column is the plain label EN and would fail the
    // Chinese check.
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        std::vector<std::string> columns = SplitColumns(lines[i]);
        // Stops the test at a line with the wrong number of columns, before columns[1] is read.
        ASSERT_EQ(columns.size(), kColumns);
        EXPECT_FALSE(columns[0].empty());
        EXPECT_TRUE(IsSpacedChinese(columns[1])) << columns[1];
    }
}

INSTANTIATE_TEST_SUITE_P(PatchData, TextTableTest,
                         ::testing::Values(TableCase{"372_common.xml", 157}, TableCase{"382_Texts.xml", 122},
                                           TableCase{"391_succes.xml", 61}, TableCase{"395_Tutos.xml", 52}));

Bytes DecompressLzmaAlone(const Bytes& stream) {
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&strm, UINT64_MAX) != LZMA_OK) return Bytes();
    // The buffer is fixed at 1 MiB. A larger body fills it before the stream ends, and the result
    // is then empty, as for a corrupt stream.
    Bytes out(1 << 20);
    strm.next_in = stream.data();
    strm.avail_in = stream.size();
    strm.next_out = out.data();
    strm.avail_out = out.size();
    lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
    out.resize(ret == LZMA_STREAM_END ? out.size() - strm.avail_out : 0);
    lzma_end(&strm);
    return out;
}

TEST(FontBundleTest, IsACompressedWebBundleAroundAVersion9SerializedFile) {
    Bytes bundle = ReadFileBytes(std::string(OSTRAK_PATCH_DATA) + "/External/Fonts.assetbundle");
    // The fields are read strictly in order, so a value the test does not check must still be read
    // to reach the one after it.
    BigEndianReader header(bundle);
    EXPECT_EQ(header.String(), "UnityWeb");
    EXPECT_EQ(header.U32(), 3u);
    EXPECT_EQ(header.String(), "3.x.x");
    EXPECT_EQ(header.String(), "3.5.0f5");
    header.U32();  // minimum streamed bytes
    uint32_t headerSize = header.U32();
    EXPECT_EQ(headerSize, 60u);
    EXPECT_EQ(header.U32(), 1u);  // levels before streaming
    ASSERT_EQ(header.U32(), 1u);  // level count
    uint32_t compressedEnd = header.U32(), uncompressedEnd = header.U32();
    EXPECT_EQ(header.U32(), bundle.size());
    // The compressed end counts from the end of the header, so adding the header size must give
    // exactly the file's length: no bytes are missing or left over.
    ASSERT_EQ(size_t(headerSize) + compressedEnd, bundle.size());

    Bytes body = DecompressLzmaAlone(Bytes(bundle.begin() + headerSize, bundle.end()));
    ASSERT_EQ(body.size(), uncompressedEnd);
    ASSERT_EQ(ReadU32BE(body, 0), 1u);  // one file
    // The name starts after the 4-byte file count and ends with a zero byte. The entry's offset
    // and size follow that zero, hence nameEnd + 1 and nameEnd + 5.
    size_t nameEnd = 4;
    while (nameEnd < body.size() && body[nameEnd] != 0) ++nameEnd;
    uint32_t offset = ReadU32BE(body, nameEnd + 1), size = ReadU32BE(body, nameEnd + 5);
    EXPECT_EQ(offset, 64u);
    // Must hold before the slice below, which would otherwise run past the end of body.
    ASSERT_LE(size_t(offset) + size, body.size());

    Bytes file(body.begin() + offset, body.begin() + offset + size);
    SerializedFile serialized(ImageView(file.data(), file.size()));
    ASSERT_TRUE(serialized.Parse()) << serialized.Error();
    EXPECT_EQ(serialized.Header().version, 9u);
    std::vector<int32_t> types;
    for (uint32_t i = 0; i < serialized.ObjectCount(); ++i) types.push_back(serialized.ReadObjectInfo(i).typeId);
    for (int32_t wanted : {28, 49, 142})  // Texture2D, TextAsset, AssetBundle
        EXPECT_NE(std::find(types.begin(), types.end(), wanted), types.end()) << wanted;
}
}  // namespace
