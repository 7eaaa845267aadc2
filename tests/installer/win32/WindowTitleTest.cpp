// The window title, formatted with the run-time library's wide formatter.
#include "WindowTitle.h"

#include <gtest/gtest.h>

TEST(WindowTitleTest, IsTheGameTitleAndPatchVersionInTheTitleFrame) {
    EXPECT_TRUE(WindowTitle() == L"《Marovia》V1.0汉化补丁") << WindowTitle().GetLength();
}
