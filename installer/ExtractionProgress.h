#pragma once
// What the extraction tells whoever shows its progress: how many entries the
// archive holds, then each entry as it is reached, before it is read and
// written.
class ExtractionProgress {
public:
    virtual ~ExtractionProgress() {}
    // The archive is open and its directory read; called once, before any entry.
    virtual void ExtractionStarts(int entryCount) = 0;
    // The entry at position (counting from 1) is opened and about to be read.
    virtual void EntryReached(int position) = 0;
};
