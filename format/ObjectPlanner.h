#pragma once
// Plans the export of every object of a parsed asset file, class by class, by
// the same reading of the stored bytes that the repacker's rules make. The
// objects' bytes are read from the asset file one object at a time, and only
// as far as the plan of the object's class reads them.
#include "CFile.h"
#include "ObjectPlan.h"
#include "TextureTreeFields.h"

class ObjectPlanner {
public:
    // file: the parsed header and metadata of assetFile.
    ObjectPlanner(const SerializedFile& file, CFile& assetFile) : m_file(file), m_assetFile(assetFile), m_textureRows(file) {}

    // Plans all objects in table order. False, with a reason, when an object's
    // data lies outside the file (the repacker refuses such a file too) or
    // the file cannot be read.
    bool PlanAll(std::vector<ObjectPlan>& plans);
    // Plans the object at index alone: a text box is not told of a broken
    // entry before it, which only PlanAll sees.
    bool PlanOne(uint32_t index, ObjectPlan& plan);
    const CStringA& Error() const { return m_error; }

private:
    bool PlanObject(ObjectPlan& plan);
    // The object's first length bytes, or all of them when it is shorter, as
    // a view whose offsets count from the object's start. The view is good
    // until the next read.
    bool ReadStart(const ObjectPlan& plan, uint64_t length, ImageView& object);
    bool NoMemoryFor(const ObjectPlan& plan, uint32_t size);
    // How many of the object's first bytes its class's plan reads.
    bool BytesToPlan(const ObjectPlan& plan, uint64_t& length);

    // Each plan reads the object only through its view (the stored bytes).
    bool ReadName(ObjectPlan& plan, const ImageView& object, uint32_t& nameFieldSize) const;
    void PlanText(ObjectPlan& plan, const ImageView& object) const;
    void PlanFont(ObjectPlan& plan, const ImageView& object) const;
    // False when the asset file cannot be read for the bytes after the pixels.
    bool PlanTexture(ObjectPlan& plan, const ImageView& object);
    void PlanStreamedTexture(ObjectPlan& plan);
    // The image data's padding and an empty stream reference after it.
    static const uint32_t kMostPaddingBytes = 3 + 16;
    // zero: whether the length (at most kMostPaddingBytes) bytes at objectOffset are all zero.
    bool ReadZeros(const ObjectPlan& plan, uint32_t objectOffset, uint32_t length, bool& zero);
    void PlanWholeObject(ObjectPlan& plan, const ImageView& object) const;
    CStringA LaterFontNote(const ObjectPlan& plan) const;
    void PlanTextBox(ObjectPlan& plan, const ImageView& object) const;
    void MarkEntriesAfterBrokenText(std::vector<ObjectPlan>& plans) const;

    // The file offset of a place in the object, where its file's content begins.
    uint64_t FileOffset(const ObjectPlan& plan, uint32_t objectOffset) const {
        return m_file.ObjectOffset(plan.info) + objectOffset;
    }

    const SerializedFile& m_file;
    CFile& m_assetFile;
    Bytes m_object;  // the bytes read of the object being planned
    TextureFieldRows m_textureRows;
    CStringA m_error;
    // Whether the fonts tool has a Font layout for the file, and why not:
    // looked up once (it may read the type trees), for the first later Font.
    mutable int m_fontLayoutKnown = -1;
    mutable CStringA m_fontLayoutCause;
};

// The verdicts a planning function gives.
void Written(ObjectPlan& plan, uint64_t offset, uint32_t length);
// True when the length bytes from offset in the object are all zero.
bool ZeroBytes(const ImageView& object, uint32_t offset, uint32_t length);
void NotWritten(ObjectPlan& plan, const char* note);
void NotExact(ObjectPlan& plan, const char* note);
