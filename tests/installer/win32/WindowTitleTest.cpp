// The window title, formatted with the run-time library's wide formatter.
#include "PatchPlan.h"
#include "WindowTitle.h"

#include <gtest/gtest.h>

TEST(WindowTitleTest, IsTheGameTitleAndPatchVersionInTheTitleFrame) {
    EXPECT_TRUE(WindowTitle() == L"《Marovia》V1.0汉化补丁") << WindowTitle().GetLength();
}

TEST(WindowTitleTest, IsADescribedPatchsTitleAndVersion) {
    PatchPlan plan = BuiltInPatchPlan();
    plan.title = L"Ludum Thirty";
    plan.version = L"1.2";
    EXPECT_TRUE(WindowTitle(plan) == L"《Ludum Thirty》V1.2汉化补丁");
}
