#pragma once
// What the extraction changes in the game folder, kept until the installation
// has succeeded, so that a failed installation leaves every game file as it
// was. Each existing file that the extraction would overwrite is first renamed
// aside in its own folder (hidden, named "<file>.qimbal-kept"); each file and
// folder the extraction creates is noted. Commit, on success, deletes the kept
// originals; RollBack, on any failure, deletes what the extraction wrote and
// renames the originals back. An object that goes without either rolls back,
// so a file error that ends the installation leaves the game as it was too.
#include "CString.h"
#include "FileContentCheck.h"

#include <windows.h>

#include <string>
#include <unordered_set>
#include <vector>

class KeptOriginals {
public:
    KeptOriginals() : m_settled(false) {}
    ~KeptOriginals();  // rolls back unless Commit or RollBack came first

    // Call before the extraction moves content into the file target. An
    // existing file is renamed aside; a missing one is noted as new, and so
    // is any file in a folder noted as made by the extraction, which cannot
    // hold an original. An aside
    // that an earlier, interrupted installation of this patch left is the true
    // original: it is kept as it is, and the file that installation wrote at
    // target is deleted. That is so only when the file at target is what this
    // patch writes there (or is missing); any other file there is the original
    // (the game has been updated since), and the stale aside is left alone.
    // False when an existing original cannot be put aside (held open by the
    // game, no access): target must then not be written. When true, no file
    // at target refuses the write: none is there, or the one this extraction
    // wrote there before, with its attributes reset.
    bool KeepBeforeWriting(const CStringW& target, const EntryContent& content);
    // False for a file in a folder the extraction made: no original can be
    // there, and none will be deleted for it.
    bool MayReplaceAnOriginal(const CStringW& target) const { return !IsInCreatedFolder(target); }
    // Folders the extraction made, outermost first.
    void NoteCreatedFolders(const std::vector<CStringW>& folders);

    // The file at target, written by the extraction, has been deleted again
    // (the repacker, once it has run): its original, where it had one that
    // is not hidden, goes back now, and neither Commit nor RollBack touches
    // it any more. False when it could not go back (a file at target after
    // all, a scanner holding it); it then stays aside for good rather than
    // be deleted. A hidden original is what an ended installer left (every
    // installer hides its repacker), no file of the player's: it stays aside,
    // for Commit to delete or RollBack to put back.
    bool RestoreVisibleOriginal(const CStringW& target);

    // The installation succeeded: the kept originals are deleted.
    void Commit();
    // The installation failed: new files are deleted, originals renamed back
    // over the written files, folders the extraction made removed (when
    // empty), newest first. Returns the files whose original could not go
    // back (or that could not be deleted); their originals stay aside.
    std::vector<CStringW> RollBack();

    // The name of the aside for target; number 2 and up for the names that
    // follow it when earlier asides are in the way.
    static CStringW AsidePath(const CStringW& target, int number = 1);
    // The temporary name beside target under which its new content is
    // written before it takes target's place ("<file>.qimbal-new").
    static CStringW WritingPath(const CStringW& target);
    // Where the original of target is kept aside; empty when it has none.
    CStringW AsideOf(const CStringW& target) const;

private:
    KeptOriginals(const KeptOriginals&) = delete;
    KeptOriginals& operator=(const KeptOriginals&) = delete;

    struct WrittenFile {
        CStringW target;
        CStringW aside;        // where its original is kept
        bool hasOriginal;      // an original was put aside and goes back on failure
        DWORD originalAttributes;
    };

    bool IsNoted(const CStringW& target) const;
    bool IsInCreatedFolder(const CStringW& target) const;
    void Note(const WrittenFile& file);
    static int NewestAside(const CStringW& target);
    bool AdoptLeftoverAside(const CStringW& target, const CStringW& aside);
    bool PutBack(const WrittenFile& file);

    std::vector<WrittenFile> m_files;           // in the order written, for the rollback
    std::unordered_set<std::wstring> m_targets;  // their targets' PathKey, for IsNoted
    std::vector<CStringW> m_createdFolders;
    std::unordered_set<std::wstring> m_createdFolderKeys;  // their PathKey, for IsInCreatedFolder
    bool m_settled;
};
