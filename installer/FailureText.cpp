/*
 * Turns an installation's result and the details noted with it into the Chinese text of the
 * failure boxes. WhyAndWhatToDo takes the text from Explanation, which chooses by result and
 * leaves the wording to small helpers that fill in paths, room figures, the system's error text or
 * the repacker's report. It then changes one sentence if something could not be put back. Nothing
 * is kept between calls, so a text depends only on the arguments, the constants and the system's
 * messages.
 */
#include "FailureText.h"

#include "WindowTitle.h"

#include <string>

namespace {
const wchar_t kCloseAndRetry[] = L"关闭它 (例如退出游戏) 后, 再点击“安装汉化”。";
// WhyAndWhatToDo finds this sentence in the finished text by its exact characters. An explanation
// that makes this promise must use the constant, since a copy worded differently would stay even
// when files were not restored.
const wchar_t kGameUnchanged[] = L"游戏文件保持原样。";
const wchar_t kGameUnchangedButNamed[] = L"除上面列出未能恢复的文件外, 游戏文件保持原样。";
// The game folder's lock is held: by another installer, or by the repacker of one that was ended.
const wchar_t kAnotherInstallation[] =
    L"本游戏目录中另一个汉化程序正在安装, 或者被强行结束的汉化程序启动的 Ostrak.exe 仍在运行。"
    L"\r\n请等它结束 (游戏主目录中的 Qimbal.lock 消失) 后再安装。";

// ".\External\Fonts.assetbundle" is shown as "External\Fonts.assetbundle".
CStringW Shown(const CStringW& path) {
    // A bare ".\" has length 2 and is kept, so that the name shown is not empty.
    if (path.GetLength() > 2 && path[0] == L'.' && path[1] == L'\\') return path.Mid(2);
    return path;
}

// In tenths of a megabyte: what is needed rounded up, what is free rounded
// down, so that the figures never understate the room to be made.
CStringW Megabytes(ULONGLONG bytes, bool roundUp) {
    // The division gives 104857 bytes. 1048576 bytes are ten such tenths and 6 bytes over, shown
    // as "1.1 MB" when needed and "1.0 MB" when free.
    const ULONGLONG tenth = 1024 * 1024 / 10;
    ULONGLONG tenths = roundUp ? (bytes + tenth - 1) / tenth : bytes / tenth;
    CStringW text;
    // The casts match %lu, which reads 32 bits on Windows; a 64-bit value passed through the
    // variable arguments would be misread.
    text.Format(L"%lu.%lu MB", static_cast<unsigned long>(tenths / 10), static_cast<unsigned long>(tenths % 10));
    return text;
}

// The system's own words for an error, without its closing line end.
CStringW SystemText(DWORD error) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast; it must go
    // back through LocalFree, after the copy into message. No arguments are passed, so inserts
    // such as %1 have to be ignored.
    DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                        FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    CStringW message = length > 0 && text ? CStringW(text) : CStringW();
    if (text) ::LocalFree(text);
    // Full stops go as well as line ends, because the callers put the text inside a sentence and
    // add their own "。".
    while (!message.IsEmpty() && (message[message.GetLength() - 1] == L'\n' || message[message.GetLength() - 1] == L'\r' ||
                                  message[message.GetLength() - 1] == L'.' || message[message.GetLength() - 1] == L'。'))
        message = message.Left(message.GetLength() - 1);
    if (message.IsEmpty()) message.Format(L"系统错误 %lu", error);
    return message;
}

// The file is empty when the stop was not tied to a path; the text then speaks of a game file in
// general.
CStringW InUse(const FailureDetail& detail) {
    CStringW file = detail.file.IsEmpty() ? CStringW(L"游戏文件") : Shown(detail.file);
    return L"游戏或其他程序正在使用 " + file + L", 安装无法替换它。" + kGameUnchanged + L"\r\n请" + kCloseAndRetry;
}

// The room free before the installation began; the room needed where it is
// known to exceed that (a bundle's rebuild takes more than can be told beforehand).
CStringW NoRoom(const FailureDetail& detail) {
    // Zero means that no useful figure is known: with an estimate of 300 MB and 500 MB free,
    // ExplainFailedPack leaves 0, and the text names the file being rebuilt instead.
    CStringW text = detail.roomNeeded > 0
                        ? L"磁盘空间不足: 安装需要约 " + Megabytes(detail.roomNeeded, true) + L" 可用空间, 安装前只有 " +
                              Megabytes(detail.roomAvailable, false) + L"。"
                        : L"磁盘空间不足: 重建 " + Shown(detail.file) + L" 时磁盘已满 (安装前有 " +
                              Megabytes(detail.roomAvailable, false) + L" 可用空间)。";
    return text + kGameUnchanged + L"\r\n请在游戏所在的磁盘上腾出空间后, 再点击“安装汉化”。";
}

CStringW NotWritable(const FailureDetail& detail) {
    return L"无法在游戏主目录中建立文件 " + Shown(detail.file) + L": " + SystemText(detail.error) +
           L"。游戏目录是只读的, 或者当前账户无权写入它 (例如游戏装在 Program Files 之下)。" + kGameUnchanged +
           L"\r\n请去掉游戏目录的只读属性后再点击“安装汉化”; 或者关闭本程序, 右键点击它, 选择“以管理员身份运行”。";
}

// The path is printed whole, not through Shown, so that it agrees with the count of characters
// given before it.
CStringW TooLong(const FailureDetail& detail) {
    CStringW length;
    length.Format(L"%d", detail.file.GetLength());
    return L"游戏目录的路径太长: 安装要用到的路径有 " + length + L" 个字符, 而 Windows 程序只能使用不到 260 个字符的路径 (" +
           detail.file + L")。" + kGameUnchanged + L"\r\n请把游戏目录移到路径较短的位置 (例如 D:\\Games) 后再安装。";
}

CStringW NotWritten(const FailureDetail& detail) {
    // No system error means that the entry's data is at fault, not the disk or the folder, so the
    // advice is to download again.
    if (detail.error == ERROR_SUCCESS)
        return CStringW(L"安装程序中的补丁数据已损坏。") + kGameUnchanged + L"\r\n请重新下载汉化补丁后再安装。";
    return L"无法写入 " + Shown(detail.file) + L": " + SystemText(detail.error) + L"。" + kGameUnchanged +
           L"\r\n请确认游戏目录可以写入 (没有设为只读, 没有被其他程序占用) 后, 再运行本程序。";
}

// Declared ahead because WhyAndWhatToDo calls it before its definition in the reopened unnamed
// namespace.
CStringW Explanation(InstallResult result, const FailureDetail& detail);

// The patch's paths as the boxes name them, the built-in patch's where the detail has none.
CStringW MarkerOf(const FailureDetail& detail) {
    return detail.marker.IsEmpty() ? CStringW(L"External\\Langs.enc") : Shown(detail.marker);
}
CStringW RepackerOf(const FailureDetail& detail) {
    return detail.repacker.IsEmpty() ? CStringW(L"Brinefall_Data\\Ostrak.exe") : Shown(detail.repacker);
}
CStringW AssetFilesOf(const FailureDetail& detail) {
    if (detail.assetFiles.empty()) return L"Brinefall_Data\\resources.assets";
    CStringW files;
    for (const CStringW& file : detail.assetFiles) files += (files.IsEmpty() ? L"" : L"、") + Shown(file);
    return files;
}

// Empty without a report, so callers can append it unconditionally; a file in use during
// extraction, before the repacker has run, adds nothing.
CStringW RepackerSaid(const FailureDetail& detail) {
    if (detail.repackerLines.empty()) return CStringW();
    CStringW text = L"\r\n\r\nOstrak.exe 的报告:";
    for (const CStringW& line : detail.repackerLines) text += L"\r\n" + line;
    return text;
}
}  // namespace

CStringW WhyAndWhatToDo(InstallResult result, const FailureDetail& detail, bool allPutBack) {
    std::wstring text = Explanation(result, detail).GetString();
    const std::wstring unchanged = kGameUnchanged;
    // Texts without the sentence, such as the one for a wrong folder, give npos and pass through
    // unchanged.
    size_t at = text.find(unchanged);
    if (!allPutBack && at != std::wstring::npos) text.replace(at, unchanged.size(), kGameUnchangedButNamed);
    return CStringW(text.c_str());
}

namespace {
CStringW Explanation(InstallResult result, const FailureDetail& detail) {
    switch (result) {
    // ExtractPayload asks for the text before it looks at the result, so success must be answered
    // too.
    case InstallResult::Succeeded: return CStringW();
    case InstallResult::NotGameFolder:
        if (detail.marker.IsEmpty())
            return L"当前文件夹中没有 External\\Langs.enc, 它不是游戏主目录。\r\n"
                   L"请把本程序复制到游戏主目录 (含有 External 和 Brinefall_Data 的文件夹) 中再运行。";
        return L"当前文件夹中没有 " + MarkerOf(detail) + L", 它不是游戏主目录。\r\n请把本程序复制到游戏主目录中再运行。";
    case InstallResult::AnotherInstallationRuns: return kAnotherInstallation;
    case InstallResult::ReplacementFolderInTheWay:
        return L"已有的文件夹 " + Shown(detail.file) + L" 无法暂时改名 (可能正被其他程序使用)。" + kGameUnchanged +
               L"\r\n请关闭使用其中文件的程序, 或把这个文件夹移到别处后再安装。";
    case InstallResult::ArchiveUnreadable:
    case InstallResult::DescriptionDamaged:
    case InstallResult::EntryNameRefused:
    case InstallResult::NextEntryUnreachable:
        return CStringW(L"安装程序中的补丁数据已损坏。") + kGameUnchanged + L"\r\n请重新下载汉化补丁后再安装。";
    case InstallResult::EntryNotExtracted: return NotWritten(detail);
    case InstallResult::FileInUse: return InUse(detail) + RepackerSaid(detail);
    case InstallResult::NoRoom: return NoRoom(detail) + RepackerSaid(detail);
    case InstallResult::FolderNotWritable: return NotWritable(detail);
    case InstallResult::PathTooLong: return TooLong(detail);
    case InstallResult::RepackerChanged:
        return L"解压出的 " + RepackerOf(detail) + L" 在启动前被其他程序改动过, 没有运行。" + kGameUnchanged +
               L"\r\n请关闭可能改动它的程序 (例如杀毒软件) 后再安装。";
    case InstallResult::RepackerNotStarted:
        return RepackerOf(detail) + L" 无法启动。" + kGameUnchanged +
               L"\r\n请确认杀毒软件没有阻止它后再安装; 仍然不行时, 请重新下载汉化补丁。";
    case InstallResult::RepackFailed:
        // The advice speaks of the report below, so RepackerSaid has to come last.
        return L"Ostrak.exe 未能重建 " + AssetFilesOf(detail) + L"。" + kGameUnchanged +
               L"\r\n请用游戏平台的“验证游戏文件”修复游戏后再安装; 仍然失败时, 请把下面的报告发给汉化组。" +
               RepackerSaid(detail);
    }
    return CStringW();
}
}  // namespace

// True keeps the window open in OnBnClickedInstall; InstallPatch allows another try after a file
// error without asking here.
bool CanBeRetried(InstallResult result) {
    return result == InstallResult::FileInUse || result == InstallResult::NoRoom ||
           result == InstallResult::FolderNotWritable;
}

CStringW NotPutBackText(const std::vector<FileNotPutBack>& files) {
    CStringW text = L"以下文件未能恢复原状:\r\n";
    for (const FileNotPutBack& file : files) text += file.file + L"\r\n";
    text += L"\r\n它们正被游戏或其他程序使用。";
    // A second pass, so that the list of names stays whole above; a new file without an original
    // appears only in that list.
    for (const FileNotPutBack& file : files)
        if (!file.original.IsEmpty()) text += L"\r\n" + Shown(file.file) + L" 的原文件保留在同一目录下的隐藏文件 " + Shown(file.original) + L" 中。";
    return text + L"\r\n请关闭游戏和其他可能使用这些文件的程序, 然后再运行一次本程序: 它会先取回原文件, "
                  L"安装成功时替换它们, 再次失败时把原文件放回原处。";
}

// The player has to rename it by hand, because MoveAside in a later run does not take back a
// folder left aside earlier.
CStringW FolderNotPutBackText(const CStringW& folder, const CStringW& aside) {
    return L"以下文件夹未能恢复原状:\r\n" + folder + L"\r\n\r\n它现在位于 " + Shown(aside) +
           L" (其中的文件都在)。请关闭正在使用其中文件的程序, 然后把它改名回 " + Shown(folder) + L"。";
}

CStringW AnotherInstallationText() { return CStringW(kAlreadyRunningText) + L"\r\n" + kAnotherInstallation; }
