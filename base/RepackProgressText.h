#pragma once
// The repacker's progress text on its standard output, "更新中\t%2d%%" and a
// carriage return each time the whole percentage of objects done goes up:
// printed by the repacker, read back by the installer, which moves its
// progress bar with it. The label is in the console's code page (936 on
// Windows), so the reader goes by the tab, the figure and the percent sign.
#include <string>
#include <vector>

// The text as the repacker formats it, from UTF-8.
const char kRepackProgressFormat[] = "更新中\t%2d%%\r";

// The result line the repacker prints for each file of a pack, in the order
// of its arguments: the label, then the file's name (the last component of
// its path). From UTF-8, as the repacker formats them; on Windows the console
// shows them in code page 936, the form the installer reads.
const char kRepackDoneLabel[] = "完成: ";
const char kRepackFailedLabel[] = "发生错误: ";
const char kRepackDoneLabel936[] = "\xCD\xEA\xB3\xC9: ";
const char kRepackFailedLabel936[] = "\xB7\xA2\xC9\xFA\xB4\xED\xCE\xF3: ";

struct RepackResult {
    bool done;             // "完成", not "发生错误"
    std::string fileName;  // as the repacker printed it
};

// Collects the repacker's output as it arrives: the last percentage it
// printed for the file it is on, and the result line of each file it has
// finished (in either form of the labels); every other line (an error) is
// passed over.
class RepackProgressReader {
public:
    // Adds bytes of output. True when a new percentage was completed or a file finished.
    bool Add(const char* bytes, size_t count);
    // The last percentage printed for the file under way, 0 before any.
    int Percent() const { return m_percent; }
    // How far a pack of files files is, in percent: each file its share in turn.
    int OverallPercent(int files) const;
    const std::vector<RepackResult>& Results() const { return m_results; }

private:
    bool TakeLine(const std::string& line);
    bool TakeResult(const std::string& line);

    std::string m_line;  // the text since the last line end
    int m_percent = 0;
    std::vector<RepackResult> m_results;
};
