// The listing: one line per object with the file the repacker looks for and
// whether export then pack gives the object back.
#include "ExportTestSupport.h"
#include "Listing.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A line end at the very end of the text adds no empty line, so the counts below are exact.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

ExportOptions Everything() {
    ExportOptions options;
    // Adds kClassOther so that raw objects, such as the Material at index 5, are listed too.
    options.classes = kClassesByDefault | kClassOther;
    return options;
}

TEST(Listing, TextHasOneLinePerObjectWithItsFileAndRoundTrip) {
    std::vector<ObjectPlan> plans = PlansOf(EveryClassBuilder().Build().bytes);
    std::vector<std::string> lines = Lines(FormatListingText(plans, Everything()));
    ASSERT_EQ(lines.size(), plans.size() + 1);
    EXPECT_EQ(lines[0], "index\tpath id\ttype id\tclass\tsize\tname\tfile\tround trip");
    // Size 36: the name takes 4 + 6 + 2 bytes of padding, the 15 bytes of text 4 + 15 + 1, and the
    // empty path 4.
    EXPECT_EQ(lines[1].substr(0, lines[1].find("\tround")), "0\t1\t49\tTextAsset\t36\tcommon\t0_common.xml\texact");
    EXPECT_EQ(lines[4], "3\t4\t-1\tMonoBehaviour\t40\t-\ttext box\texact");
    EXPECT_EQ(lines[6], "5\t6\t21\tMaterial\t13\t-\t5_type_21\texact");
    EXPECT_EQ(lines[9], "8\t9\t49\tTextAsset\t40\tpaths\t8_paths.xml\tnot exact: its last string is not empty");
    // The 37 characters end just after "not written: ", which leaves the wording of the reason
    // open.
    EXPECT_EQ(lines[14].substr(0, 37), "13\t14\t128\tFont\t52\ta/b\t-\tnot written: ");
    EXPECT_EQ(lines[20], "19\t20\t-1\tMonoBehaviour\t40\t-\ttext box\tnot exact: an earlier text box's text holds \"[3d\", so this "
                         "one receives the wrong text");
    // Exactly the objects that do not come back are marked.
    std::vector<uint32_t> notExact;
    // Objects that are not written do not count here, because they stay in the file as they are.
    // With no filter the line number less one is the object's index.
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].find("\tnot exact") != std::string::npos) notExact.push_back(uint32_t(i - 1));
    EXPECT_EQ(notExact, (std::vector<uint32_t>{8, 15, 18, 19, 20}));
}

TEST(Listing, TextEscapesControlBytesInNames) {
    Bytes file = SerializedFileBuilder().AddObject(49, TextAssetData("a\tb\\c", "x")).Build().bytes;
    std::vector<std::string> lines = Lines(FormatListingText(PlansOf(file), ExportOptions()));
    ASSERT_EQ(lines.size(), 2u);
    // A raw tab in the name would start a new column, so it is shown as \x09, and the backslash is
    // doubled to keep it apart from such escapes.
    EXPECT_EQ(lines[1].substr(0, lines[1].find("\tnot written")), "0\t1\t49\tTextAsset\t24\ta\\x09b\\\\c\t-");
}

TEST(Listing, FiltersByClassAndIndex) {
    std::vector<ObjectPlan> plans = PlansOf(EveryClassBuilder().Build().bytes);
    ExportOptions options;
    options.classes = kClassTexture;
    // Both ends belong to the range: texture 10 is listed, while textures 11, 15 and 17 lie beyond
    // it. Objects within the range that are no textures are dropped by the class filter.
    options.indices = {{0, 10}};
    std::vector<std::string> lines = Lines(FormatListingText(plans, options));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(0, 2), "1\t");
    EXPECT_EQ(lines[2].substr(0, 2), "7\t");
    EXPECT_EQ(lines[3].substr(0, 3), "10\t");
}

TEST(Listing, JsonCarriesTheSameFactsAndEscapesNames) {
    Bytes file = SerializedFileBuilder()
                     .AddObject(49, TextAssetData("common", "x", "p"))
                     .AddObject(49, TextAssetData("q\"\x01\xFF\xE4\xBD\xA0", "x"))
                     .AddObject(-1, TextBoxData("t"))
                     .Build()
                     .bytes;
    std::vector<std::string> lines = Lines(FormatListingJson(PlansOf(file), Everything()));
    // Two brackets and three objects. The last object has no comma after it, as JSON demands.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "[");
    EXPECT_EQ(lines[1],
              "{\"index\": 0, \"pathId\": 1, \"typeId\": 49, \"size\": 28, \"kind\": \"TextAsset\", \"name\": \"common\", "
              "\"file\": \"0_common.xml\", \"written\": true, \"exact\": false, \"roundTrip\": \"not exact\", "
              "\"note\": \"its last string is not empty\", \"className\": \"TextAsset\", \"scriptClass\": null},");
    EXPECT_EQ(lines[2],
              "{\"index\": 1, \"pathId\": 2, \"typeId\": 49, \"size\": 24, \"kind\": \"TextAsset\", "
              "\"name\": \"q\\\"\\u0001\\u00FF\xE4\xBD\xA0\", \"file\": \"1_q\\\"\\u0001\\u00FF\xE4\xBD\xA0.xml\", "
              "\"written\": false, \"exact\": true, \"roundTrip\": \"not written\", "
              "\"note\": \"its name holds a character that Windows file names cannot hold\", \"className\": \"TextAsset\", "
              "\"scriptClass\": null},");
    EXPECT_EQ(lines[3],
              "{\"index\": 2, \"pathId\": 3, \"typeId\": -1, \"size\": 36, \"kind\": \"text box\", \"name\": null, "
              "\"file\": \"txt.txtbox\", \"written\": true, \"exact\": true, \"roundTrip\": \"exact\", \"note\": \"\", "
              "\"className\": \"MonoBehaviour\", \"scriptClass\": null}");
    EXPECT_EQ(lines[4], "]");
}
}  // namespace
