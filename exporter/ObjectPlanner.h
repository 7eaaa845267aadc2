#pragma once
// Plans the export of every object of a parsed asset file, class by class, by
// the same reading of the stored bytes that the repacker's rules make.
#include "ObjectPlan.h"

class ObjectPlanner {
public:
    explicit ObjectPlanner(const SerializedFile& file) : m_file(file) {}

    // Plans all objects in table order. False, with a reason, when an object's
    // data lies outside the image: the repacker refuses such a file too.
    bool PlanAll(std::vector<ObjectPlan>& plans);
    const CStringA& Error() const { return m_error; }

private:
    // Each plan reads the object only through its view (the stored bytes).
    void PlanObject(ObjectPlan& plan, const ImageView& object) const;
    bool ReadName(ObjectPlan& plan, const ImageView& object, uint32_t& nameFieldSize) const;
    void PlanText(ObjectPlan& plan, const ImageView& object) const;
    void PlanFont(ObjectPlan& plan, const ImageView& object) const;
    void PlanTexture(ObjectPlan& plan, const ImageView& object) const;
    void PlanWholeObject(ObjectPlan& plan, const ImageView& object) const;
    void PlanTextBox(ObjectPlan& plan, const ImageView& object) const;
    void MarkEntriesAfterBrokenText(std::vector<ObjectPlan>& plans) const;

    // The image offset of a place in the object, where its file's content begins.
    uint64_t ImageOffset(const ObjectPlan& plan, uint32_t objectOffset) const {
        return uint64_t(m_file.DataOffset()) + plan.info.byteStart + objectOffset;
    }

    const SerializedFile& m_file;
    CStringA m_error;
};

// The verdicts a planning function gives.
void Written(ObjectPlan& plan, uint64_t offset, uint32_t length);
// True when the length bytes from offset in the object are all zero.
bool ZeroBytes(const ImageView& object, uint32_t offset, uint32_t length);
void NotWritten(ObjectPlan& plan, const char* note);
void NotExact(ObjectPlan& plan, const char* note);
