// The paths an installation wrote, which are all its clean-up may delete:
// matched as Windows matches names, and nothing else matched.
#include "WrittenPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {
const wchar_t kTexts[] = L".\\Brinefall_Data\\resources.assets_unpak\\382_Texts.xml";

TEST(WrittenPathsTest, MatchesAWrittenPathInAnyCaseAndNothingElse) {
    WrittenPaths written;
    written.Add(CStringW(kTexts));
    written.Add(std::vector<CStringW>{L".\\Brinefall_Data", L".\\Donn\u00e9es"});
    struct Case {
        const wchar_t* path;
        bool contained;
    } cases[] = {
        {kTexts, true},
        {L".\\BRINEFALL_DATA\\Resources.Assets_Unpak\\382_texts.XML", true},
        {L".\\brinefall_data", true},
        {L".\\DONN\u00c9ES", true},
        // Its folder was there before: not written, so not the clean-up's.
        {L".\\Brinefall_Data\\resources.assets_unpak", false},
        {L".\\Brinefall_Data\\resources.assets_unpak\\382_Texts.xml.qimbal-kept", false},
        {L".\\Brinefall_Data\\resources.assets_unpak\\382_Texts.xm", false},
        {L".\\Brinefall_Data\\", false},
        {L"", false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(written.Contains(cases[i].path), cases[i].contained);
    }
}

// A patch of many files: each written path is found, in another case too,
// and a path one character away from a written one is not.
TEST(WrittenPathsTest, EveryOneOfManyPathsIsFoundAndNoNeighbour) {
    const int kFiles = 20000;
    WrittenPaths written;
    auto name = [](const wchar_t* format, int i) {
        CStringW path;
        path.Format(format, i);
        return path;
    };
    for (int i = 0; i < kFiles; i += 2) written.Add(name(L".\\Brinefall_Data\\resources.assets_unpak\\file%05d.dds", i));
    int found = 0, neighbours = 0;
    for (int i = 0; i < kFiles; ++i) {
        bool contained = written.Contains(name(L".\\BRINEFALL_DATA\\RESOURCES.ASSETS_UNPAK\\FILE%05d.DDS", i));
        if (i % 2 == 0) found += contained ? 1 : 0;
        else neighbours += contained ? 1 : 0;
    }
    EXPECT_EQ(found, kFiles / 2);
    EXPECT_EQ(neighbours, 0);
}
}  // namespace
