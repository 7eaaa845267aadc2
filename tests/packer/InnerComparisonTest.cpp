// A serialized inner file of the bundle in place judged against the
// backup's: what its metadata says, and a read that fails, which says nothing.
#include "BundleBuilder.h"
#include "FaultyFile.h"
#include "OriginalComparison.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

TEST(InnerComparison, AFailedReadJudgesNothingAndOnlyWhatParsesIsCompared) {
    const Bytes original = TableAndFontFile("ID;EN\r\none\r\n");
    Bytes otherEngine = original;
    // The engine version's first digit: a file that no rebuild of the backup makes.
    const size_t engine = 20;
    ASSERT_EQ(otherEngine[engine], '3');
    otherEngine[engine] = '4';
    struct Case {
        const char* what;
        Bytes inPlace;
        uint64_t failReadsPast;
        OriginalComparison::Verdict verdict;
        const char* reasonHas;
    } cases[] = {
        {"the same file", original, UINT64_MAX, OriginalComparison::BackupStands, ""},
        {"another engine version", otherEngine, UINT64_MAX, OriginalComparison::AssetFileNewer, "engine version"},
        {"cut inside its header", Bytes(original.begin(), original.begin() + 10), UINT64_MAX,
         OriginalComparison::AssetFileNewer, "does not parse"},
        {"a read that fails inside the header", original, 8, OriginalComparison::AssetFileUnreadable,
         "it could not be read"},
        {"a read that fails inside the metadata", original, 40, OriginalComparison::AssetFileUnreadable,
         "it could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteFileBytes(folder.File("in-place"), c.inPlace);
        WriteFileBytes(folder.File("backup"), original);
        FaultyFile inPlace;
        CFile backup;
        ASSERT_TRUE(inPlace.Open(folder.File("in-place").c_str(), CFile::modeRead));
        ASSERT_TRUE(backup.Open(folder.File("backup").c_str(), CFile::modeRead));
        inPlace.failReadsPast = c.failReadsPast;
        OriginalComparison result = CompareSerializedInner(inPlace, backup, "CAB-a", "CAB-a");
        EXPECT_EQ(result.verdict, c.verdict) << result.reason.GetString();
        EXPECT_NE(result.reason.Find(c.reasonHas), -1) << result.reason.GetString();
    }
}
