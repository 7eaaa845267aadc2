// The display title of a file, which on Windows comes from a library loaded at
// the first call: a library that cannot be had would give -1 to every call.
#include "FileApi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

#ifdef _WIN32
const char* const kPath = "C:\\Games\\Brinefall_Data\\resources.assets";
#else
const char* const kPath = "/games/Brinefall_Data/resources.assets";
#endif

// The shell may hide the extension, by the user's setting; the rest of the
// name and nothing of the folder is the title either way.
TEST(FileDisplayTitle, IsTheFileNameWithoutItsFolder) {
    char title[64] = {};
    ASSERT_EQ(FileDisplayTitle(kPath, title, sizeof title), 0);
    const std::string got(title);
    EXPECT_TRUE(got == "resources.assets" || got == "resources") << got;
}

TEST(FileDisplayTitle, TellsTheSizeItNeedsWhenTheBufferIsTooSmall) {
    char title[4] = {};
    EXPECT_GE(FileDisplayTitle(kPath, title, sizeof title), static_cast<short>(sizeof "resources"));
}

}  // namespace
