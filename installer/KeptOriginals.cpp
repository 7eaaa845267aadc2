#include "KeptOriginals.h"

#include "DeleteFileRetried.h"
#include "KeptName.h"
#include "KeptNames.h"
#include "PathKey.h"
#include "Retried.h"

namespace {
// Enough names for every aside that interrupted installations could leave.
const int kAsideNames = 100;

bool Exists(DWORD attributes) { return attributes != INVALID_FILE_ATTRIBUTES; }
bool IsFolder(DWORD attributes) { return Exists(attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The aside is hidden, as the files of the replacement folder are: the player
// has no use for it, and it lives only while the installation runs.
DWORD HiddenForm(DWORD attributes) { return (attributes & ~DWORD(FILE_ATTRIBUTE_NORMAL)) | FILE_ATTRIBUTE_HIDDEN; }
}  // namespace

KeptOriginals::~KeptOriginals() { RollBack(); }

CStringW KeptOriginals::AsidePath(const CStringW& target, int number) { return KeptName(target, kAsideSuffix, number); }

CStringW KeptOriginals::WritingPath(const CStringW& target) { return KeptName(target, kWritingSuffix); }

CStringW KeptOriginals::AsideOf(const CStringW& target) const {
    const std::wstring key = PathKey(target);
    for (const WrittenFile& file : m_files)
        if (file.hasOriginal && PathKey(file.target) == key) return file.aside;
    return CStringW();
}

bool KeptOriginals::KeepBeforeWriting(const CStringW& target, const EntryContent& content) {
    // An entry written twice keeps the original of the first time; the file
    // written then may be read-only or hidden, which would refuse the write.
    if (IsNoted(target)) {
        ::SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
        return true;
    }
    // A folder this extraction made held no game file and no aside: the file
    // is new, and no lookup is needed (under Wine each lookup of a missing
    // name reads the whole folder, which for a replacement folder of
    // thousands of files cost more than extracting them).
    if (IsInCreatedFolder(target)) {
        Note(WrittenFile{target, CStringW(), false, 0});
        return true;
    }
    DWORD attributes = ::GetFileAttributesW(target);
    bool missing = !Exists(attributes);
    if (missing && !IsGone(::GetLastError())) return false;  // there may be a file we cannot see: leave it be
    int newest = NewestAside(target);
    if (newest > 0 && (missing || FileHoldsEntry(target, content)))
        return AdoptLeftoverAside(target, AsidePath(target, newest));
    if (missing) {
        Note(WrittenFile{target, CStringW(), false, 0});
        return true;
    }
    // A folder in the way holds nothing the extraction could replace; writing
    // the file there fails, and the extraction reports it.
    if (IsFolder(attributes)) return true;
    // Never over an existing aside: that would lose the original it holds.
    if (newest >= kAsideNames) return false;
    CStringW aside = AsidePath(target, newest + 1);
    if (!::MoveFileExW(target, aside, 0)) return false;
    ::SetFileAttributesW(aside, HiddenForm(attributes));
    Note(WrittenFile{target, aside, true, attributes});
    return true;
}

// Asides are named in turn; the last one of the unbroken row is the newest.
int KeptOriginals::NewestAside(const CStringW& target) {
    int number = 0;
    while (number < kAsideNames && Exists(::GetFileAttributesW(AsidePath(target, number + 1)))) ++number;
    return number;
}

// An installation of this patch that was cut short (the power failed, the
// process was ended) left its aside behind: the original of the game file,
// which the file at target has replaced since. That replacement is the
// earlier installation's own unconfirmed file, and this extraction writes the
// same bytes anyway.
bool KeptOriginals::AdoptLeftoverAside(const CStringW& target, const CStringW& aside) {
    DWORD asideAttributes = ::GetFileAttributesW(aside);
    if (IsFolder(asideAttributes) || IsFolder(::GetFileAttributesW(target))) return false;  // not an aside of ours
    if (!DeleteFileRetried(target)) return false;
    // Whether the original was hidden itself is not recorded; game files are not.
    Note(WrittenFile{target, aside, true, asideAttributes & ~DWORD(FILE_ATTRIBUTE_HIDDEN)});
    return true;
}

void KeptOriginals::NoteCreatedFolders(const std::vector<CStringW>& folders) {
    m_createdFolders.insert(m_createdFolders.end(), folders.begin(), folders.end());
    for (const CStringW& folder : folders) m_createdFolderKeys.insert(PathKey(folder));
}

bool KeptOriginals::IsInCreatedFolder(const CStringW& target) const {
    int separator = target.ReverseFind(L'\\');
    return separator > 0 && m_createdFolderKeys.count(PathKey(target.Left(separator))) != 0;
}

bool KeptOriginals::IsNoted(const CStringW& target) const { return m_targets.count(PathKey(target)) != 0; }

void KeptOriginals::Note(const WrittenFile& file) {
    m_files.push_back(file);
    m_targets.insert(PathKey(file.target));
}

bool KeptOriginals::RestoreVisibleOriginal(const CStringW& target) {
    const std::wstring key = PathKey(target);
    for (auto file = m_files.begin(); file != m_files.end(); ++file) {
        if (PathKey(file->target) != key) continue;
        if (file->hasOriginal && (file->originalAttributes & FILE_ATTRIBUTE_HIDDEN)) return true;
        WrittenFile restored = *file;
        m_files.erase(file);
        if (!restored.hasOriginal) return true;
        // Never over a file: whatever stands at target now is no file of ours.
        auto move = [&] { return ::MoveFileExW(restored.aside, restored.target, MOVEFILE_WRITE_THROUGH) != FALSE; };
        bool back = move() || (IsPassingRefusal(::GetLastError()) && Retried(move));
        if (back) ::SetFileAttributesW(restored.target, restored.originalAttributes);
        return back;
    }
    return true;
}

void KeptOriginals::Commit() {
    if (m_settled) return;
    m_settled = true;
    // An aside that cannot be deleted stays hidden; a later installation takes it for an original.
    for (const WrittenFile& file : m_files)
        if (file.hasOriginal) DeleteFileRetried(file.aside);
}

std::vector<CStringW> KeptOriginals::RollBack() {
    std::vector<CStringW> notBack;
    if (m_settled) return notBack;  // a second rollback would delete the originals just put back
    m_settled = true;
    for (auto file = m_files.rbegin(); file != m_files.rend(); ++file)
        if (!PutBack(*file)) notBack.push_back(file->target);
    // Only empty folders go: anything another program put there stays, and so does its folder.
    for (auto folder = m_createdFolders.rbegin(); folder != m_createdFolders.rend(); ++folder)
        ::RemoveDirectoryW(*folder);
    return notBack;
}

// The original goes back over the written file in one step, so that no moment
// leaves the game without the file; the written file's attributes (hidden,
// read-only) would refuse the replacement. A program that holds the file for
// a moment (a scanner) is waited for a little. When the original cannot go
// back, it stays aside, where the next installation finds it.
// A folder where a new file was to be is no file of ours: the write failed there.
bool KeptOriginals::PutBack(const WrittenFile& file) {
    if (!file.hasOriginal) return IsFolder(::GetFileAttributesW(file.target)) || DeleteFileRetried(file.target);
    bool back = Retried([&] {
        ::SetFileAttributesW(file.target, FILE_ATTRIBUTE_NORMAL);
        return ::MoveFileExW(file.aside, file.target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    });
    if (!back) return false;
    ::SetFileAttributesW(file.target, file.originalAttributes);
    return true;
}
