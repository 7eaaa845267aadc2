#pragma once
// The repacker's progress text on its standard output, "更新中\t%2d%%" and a
// carriage return each time the whole percentage of objects done goes up:
// printed by the repacker, read back by the installer, which moves its
// progress bar with it. The label is in the console's code page (936 on
// Windows), so the reader goes by the tab, the figure and the percent sign.
#include <string>

// The text as the repacker formats it, from UTF-8.
const char kRepackProgressFormat[] = "更新中\t%2d%%\r";

// Collects the repacker's output as it arrives and keeps the last percentage
// it printed; every other line (the result line, an error) is passed over.
class RepackProgressReader {
public:
    // Adds bytes of output. True when a new percentage was completed.
    bool Add(const char* bytes, size_t count);
    // The last percentage printed, 0 before any.
    int Percent() const { return m_percent; }

private:
    bool TakeLine(const std::string& line);

    std::string m_line;  // the text since the last line end
    int m_percent = 0;
};
