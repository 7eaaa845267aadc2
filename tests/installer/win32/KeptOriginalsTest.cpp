// The originals that an installation keeps aside until it has succeeded, and
// the folder it sets aside for its whole run.
#include "FolderSetAside.h"
#include "KeptOriginals.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace {
enum class Outcome { Committed, RolledBack, EndedByAFileError };

// What the archive entry of text records: its size and CRC-32.
EntryContent ContentOf(const char* text) {
    uInt length = static_cast<uInt>(std::strlen(text));
    return EntryContent{length, static_cast<DWORD>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text), length))};
}

// What the extraction does to one file: keep the original, then write its
// own (which fails unless nothing at target refuses it), with the attributes
// that the archive records.
void ExtractOver(KeptOriginals& originals, const CStringW& target, const char* text,
                 DWORD attributes = FILE_ATTRIBUTE_ARCHIVE) {
    ASSERT_TRUE(originals.KeepBeforeWriting(target, ContentOf(text)));
    WriteTextFile(target, text);
    ::SetFileAttributesW(target, attributes);
}

void Settle(KeptOriginals& originals, Outcome outcome) {
    if (outcome == Outcome::Committed) originals.Commit();
    if (outcome == Outcome::RolledBack) originals.RollBack();
    // EndedByAFileError: the object goes without either, as when an error unwinds the installation.
}

TEST(KeptOriginalsTest, ASuccessKeepsTheNewFilesAndAFailurePutsEveryOriginalBack) {
    const DWORD plain = FILE_ATTRIBUTE_ARCHIVE, readOnlyHidden = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    const DWORD kAsBefore = 0;
    struct Case {
        const char* what;
        const char* original;  // the game's file before the installation, or null
        DWORD originalAttributes;
        const char* leftAside;  // an aside an interrupted installation left, or null
        int writes;             // how often the archive writes the file
        Outcome outcome;
        const char* expected;  // the file afterwards, or null for none
        DWORD expectedAttributes;  // kAsBefore: the original's, as the system reported them before
        const char* asideAfter;    // the aside afterwards, or null for none
    } cases[] = {
        {"an existing file, installation succeeded", "original", plain, nullptr, 1, Outcome::Committed, "new", plain},
        {"an existing file, installation failed", "original", plain, nullptr, 1, Outcome::RolledBack, "original", kAsBefore},
        {"an existing file, a file error", "original", plain, nullptr, 1, Outcome::EndedByAFileError, "original", kAsBefore},
        {"a new file, installation succeeded", nullptr, 0, nullptr, 1, Outcome::Committed, "new", plain},
        {"a new file, installation failed", nullptr, 0, nullptr, 1, Outcome::RolledBack, nullptr, 0},
        {"a read-only hidden original, succeeded", "original", readOnlyHidden, nullptr, 1, Outcome::Committed, "new", plain},
        {"a read-only hidden original, failed", "original", readOnlyHidden, nullptr, 1, Outcome::RolledBack, "original",
         kAsBefore},
        {"written twice by one archive, failed", "original", plain, nullptr, 2, Outcome::RolledBack, "original", kAsBefore},
        // An interrupted installation of this patch left its own file in place: the aside is the original.
        {"an interrupted installation's aside, succeeded", "new", plain, "original", 1, Outcome::Committed, "new", plain},
        {"an interrupted installation's aside, failed", "new", plain, "original", 1, Outcome::RolledBack, "original",
         plain},
        {"an aside left without its file, failed", nullptr, 0, "original", 1, Outcome::RolledBack, "original", plain},
        // The game updated the file since: the file in place is the original, the old aside is left alone.
        {"a stale aside, the file updated since, succeeded", "updated", plain, "stale", 1, Outcome::Committed, "new",
         plain, "stale"},
        {"a stale aside, the file updated since, failed", "updated", plain, "stale", 1, Outcome::RolledBack, "updated",
         kAsBefore, "stale"},
        {"a stale aside, the same size as the patch's file, failed", "old", plain, "stale", 1, Outcome::RolledBack, "old",
         kAsBefore, "stale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder game;
        CStringW target = game / L"Fonts.assetbundle";
        CStringW aside = KeptOriginals::AsidePath(target), next = KeptOriginals::AsidePath(target, 2);
        if (c.original) {
            WriteTextFile(target, c.original);
            ::SetFileAttributesW(target, c.originalAttributes);
        }
        DWORD before = Attributes(target);
        if (c.leftAside) {
            WriteTextFile(aside, c.leftAside);
            ::SetFileAttributesW(aside, plain | FILE_ATTRIBUTE_HIDDEN);
        }
        bool stale = c.asideAfter != nullptr;
        {
            KeptOriginals originals;
            for (int i = 0; i < c.writes; ++i) ExtractOver(originals, target, "new");
            if (c.original || c.leftAside) {
                CStringW kept = stale ? next : aside;
                EXPECT_TRUE(Attributes(kept) & FILE_ATTRIBUTE_HIDDEN) << "kept aside, hidden, while the installation runs";
                EXPECT_EQ(ReadTextFile(kept), c.leftAside && !stale ? c.leftAside : c.original);
            }
            Settle(originals, c.outcome);
        }
        EXPECT_EQ(ReadTextFile(aside), stale ? c.asideAfter : "(missing)");
        EXPECT_FALSE(Exists(next));
        EXPECT_EQ(ReadTextFile(target), c.expected ? c.expected : "(missing)");
        if (c.expected) {
            EXPECT_EQ(Attributes(target), c.expectedAttributes == kAsBefore ? before : c.expectedAttributes);
        }
    }
}

// A file reached again under a name that differs only in case, which Windows
// takes for the same file: the first write's original stays the one kept,
// the file written meanwhile is never put aside as an original, and its
// attributes (read-only and hidden here) do not refuse the second write.
TEST(KeptOriginalsTest, AFileWrittenAgainUnderAnotherCaseKeepsTheFirstOriginal) {
    for (Outcome outcome : {Outcome::Committed, Outcome::RolledBack}) {
        SCOPED_TRACE(outcome == Outcome::Committed ? "committed" : "rolled back");
        ScratchFolder game;
        CStringW target = game / L"Fonts.assetbundle";
        WriteTextFile(target, "original");
        {
            KeptOriginals originals;
            const DWORD refusing = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
            ExtractOver(originals, target, "new", refusing);
            CStringW again = game / L"FONTS.ASSETBUNDLE";
            ASSERT_TRUE(originals.KeepBeforeWriting(again, ContentOf("newer")));
            // Windows refuses to write over a read-only or hidden file (Wine, run as root, does not).
            EXPECT_EQ(Attributes(target) & refusing, 0u) << "the file written first still refuses the write";
            WriteTextFile(again, "newer");
            EXPECT_EQ(ReadTextFile(KeptOriginals::AsidePath(target)), "original");
            EXPECT_FALSE(Exists(KeptOriginals::AsidePath(target, 2))) << "the file written first was kept as an original";
            Settle(originals, outcome);
        }
        EXPECT_EQ(ReadTextFile(target), outcome == Outcome::Committed ? "newer" : "original");
        EXPECT_FALSE(Exists(KeptOriginals::AsidePath(target)));
    }
}

// The game holds its file open: it cannot be put aside, so it must not be written.
TEST(KeptOriginalsTest, AnOriginalHeldByAnotherProgramIsNotReplaced) {
    ScratchFolder game;
    CStringW target = game / L"Fonts.assetbundle";
    WriteTextFile(target, "original");
    HANDLE held = ::CreateFileW(target, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    {
        KeptOriginals originals;
        EXPECT_FALSE(originals.KeepBeforeWriting(target, ContentOf("new")));
    }
    ::CloseHandle(held);
    EXPECT_EQ(ReadTextFile(target), "original");
    EXPECT_FALSE(Exists(KeptOriginals::AsidePath(target)));
}

// The original goes back over the written file in one step, also over a
// written file that is read-only and hidden. When it cannot go back (the
// game holds the written file open), the rollback says which file, and the
// original stays aside, where the next installation finds it.
TEST(KeptOriginalsTest, TheOriginalGoesBackInOneStepOrTheFailureIsReported) {
    struct Case {
        const char* what;
        bool writtenHeld;
    } cases[] = {{"a read-only hidden written file", false}, {"a written file held open", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder game;
        CStringW target = game / L"Fonts.assetbundle";
        WriteTextFile(target, "original");
        std::vector<CStringW> notBack;
        {
            KeptOriginals originals;
            ExtractOver(originals, target, "new");
            ::SetFileAttributesW(target, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
            HANDLE held = c.writtenHeld ? ::CreateFileW(target, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                                        nullptr)
                                        : INVALID_HANDLE_VALUE;
            notBack = originals.RollBack();
            if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
        }
        if (c.writtenHeld) {
            ASSERT_EQ(notBack.size(), 1u);
            EXPECT_STREQ(notBack[0].GetString(), target.GetString());
            EXPECT_EQ(ReadTextFile(KeptOriginals::AsidePath(target)), "original");
        } else {
            EXPECT_TRUE(notBack.empty());
            EXPECT_EQ(ReadTextFile(target), "original");
            EXPECT_FALSE(Exists(KeptOriginals::AsidePath(target)));
        }
    }
}

// A folder the extraction made held nothing of the game's: a file written
// there is new, whatever stands under its name by the time it is written
// (here another program's), and a failure deletes it with the folder.
TEST(KeptOriginalsTest, InAFolderTheExtractionMadeNothingIsKeptAside) {
    for (Outcome outcome : {Outcome::Committed, Outcome::RolledBack}) {
        SCOPED_TRACE(outcome == Outcome::Committed ? "committed" : "rolled back");
        ScratchFolder game;
        CStringW made = game / L"made", target = game / L"made\\382_Texts.xml";
        ASSERT_TRUE(::CreateDirectoryW(made, nullptr));
        {
            KeptOriginals originals;
            originals.NoteCreatedFolders({made});
            WriteTextFile(target, "put there by another program meanwhile");
            ExtractOver(originals, target, "ours");
            EXPECT_FALSE(Exists(KeptOriginals::AsidePath(target)));
            Settle(originals, outcome);
        }
        EXPECT_EQ(ReadTextFile(target), outcome == Outcome::Committed ? "ours" : "(missing)");
        EXPECT_EQ(Exists(made), outcome == Outcome::Committed);
    }
}

// Folders the extraction made go on a failure when they are empty again; a
// folder in the way of a file is nothing to keep and stays as it is.
TEST(KeptOriginalsTest, AFailureRemovesTheFoldersItMadeButNothingItDidNotWrite) {
    ScratchFolder game;
    CStringW made = game / L"made", inner = game / L"made\\inner", shared = game / L"shared";
    CStringW inTheWay = game / L"in-the-way";
    for (const CStringW& folder : {made, inner, shared, inTheWay}) ASSERT_TRUE(::CreateDirectoryW(folder, nullptr));
    WriteTextFile(inTheWay + L"\\theirs.txt", "theirs");
    {
        KeptOriginals originals;
        originals.NoteCreatedFolders({made, inner, shared});
        ExtractOver(originals, inner + L"\\ours.xml", "ours");
        WriteTextFile(shared + L"\\theirs.txt", "put there by another program meanwhile");
        EXPECT_TRUE(originals.KeepBeforeWriting(inTheWay, ContentOf("new")));
        originals.RollBack();
    }
    EXPECT_FALSE(Exists(made));
    EXPECT_EQ(ReadTextFile(shared + L"\\theirs.txt"), "put there by another program meanwhile");
    EXPECT_EQ(ReadTextFile(inTheWay + L"\\theirs.txt"), "theirs");
}

// A folder set aside comes back as it was, its hidden and read-only files
// included, once the installation's own folder of that name is gone.
TEST(FolderSetAsideTest, AnEarlierFolderComesBackUntouchedAndIsNeverRenamedOver) {
    struct Case {
        const char* what;
        bool leftover;  // an interrupted installation left an aside of the same name
    } cases[] = {{"first aside", false}, {"an aside left by an interrupted installation", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder data;
        CStringW folder = data / L"resources.assets_unpak";
        CStringW leftover = KeptOriginals::AsidePath(folder);
        ASSERT_TRUE(::CreateDirectoryW(folder, nullptr));
        ASSERT_TRUE(::CreateDirectoryW(folder + L"\\sub", nullptr));
        WriteTextFile(folder + L"\\7_notes7.xml", "a translator's text");
        WriteTextFile(folder + L"\\sub\\locked.txt", "read-only");
        ::SetFileAttributesW(folder + L"\\sub\\locked.txt", FILE_ATTRIBUTE_READONLY);
        if (c.leftover) {
            ASSERT_TRUE(::CreateDirectoryW(leftover, nullptr));
            WriteTextFile(leftover + L"\\old.xml", "an interrupted installation's");
        }
        {
            FolderSetAside setAside(folder);
            ASSERT_TRUE(setAside.MoveAside());
            EXPECT_FALSE(Exists(folder));
            ASSERT_TRUE(::CreateDirectoryW(folder, nullptr));  // the installation's own
            WriteTextFile(folder + L"\\372_common.xml", "ours");
            EXPECT_FALSE(setAside.PutBack()) << "the installation's folder is still there";
            ASSERT_TRUE(::DeleteFileW(folder + L"\\372_common.xml") && ::RemoveDirectoryW(folder));
            EXPECT_TRUE(setAside.PutBack());
        }
        EXPECT_EQ(ReadTextFile(folder + L"\\7_notes7.xml"), "a translator's text");
        EXPECT_EQ(ReadTextFile(folder + L"\\sub\\locked.txt"), "read-only");
        EXPECT_TRUE(Attributes(folder + L"\\sub\\locked.txt") & FILE_ATTRIBUTE_READONLY);
        EXPECT_FALSE(Exists(folder + L"\\372_common.xml"));
        EXPECT_EQ(ReadTextFile(leftover + L"\\old.xml"), c.leftover ? "an interrupted installation's" : "(missing)");
        EXPECT_FALSE(Exists(leftover + L"2"));
    }
}

// Nothing there: nothing to move, and the folder that the installation makes
// and removes again is all there ever is; a folder that never gets its place
// back stays aside under its name rather than being lost.
TEST(FolderSetAsideTest, NothingThereIsNothingToMoveAndAFolderWithoutItsPlaceStaysAside) {
    ScratchFolder data;
    CStringW folder = data / L"resources.assets_unpak";
    {
        FolderSetAside setAside(folder);
        EXPECT_TRUE(setAside.MoveAside());
        EXPECT_TRUE(setAside.PutBack());
    }
    EXPECT_FALSE(Exists(folder));
    EXPECT_FALSE(Exists(KeptOriginals::AsidePath(folder)));

    ASSERT_TRUE(::CreateDirectoryW(folder, nullptr));
    WriteTextFile(folder + L"\\mine.xml", "mine");
    {
        FolderSetAside setAside(folder);
        ASSERT_TRUE(setAside.MoveAside());
        ASSERT_TRUE(::CreateDirectoryW(folder, nullptr));  // never removed
    }
    EXPECT_EQ(ReadTextFile(KeptOriginals::AsidePath(folder) + L"\\mine.xml"), "mine");
}
}  // namespace
