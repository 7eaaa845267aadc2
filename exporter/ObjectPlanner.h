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
    void PlanObject(ObjectPlan& plan) const;
    bool ReadName(ObjectPlan& plan, uint32_t& nameFieldSize) const;
    void PlanText(ObjectPlan& plan) const;
    void PlanFont(ObjectPlan& plan) const;
    void PlanTexture(ObjectPlan& plan) const;
    void PlanOther(ObjectPlan& plan) const;
    void PlanTextBox(ObjectPlan& plan) const;
    void MarkEntriesAfterBrokenText(std::vector<ObjectPlan>& plans) const;

    uint64_t ObjectStart(const ObjectPlan& plan) const { return uint64_t(m_file.DataOffset()) + plan.info.byteStart; }
    uint32_t U32At(const ObjectPlan& plan, uint64_t objectOffset) const;
    bool ZeroBytes(uint64_t offset, uint32_t length) const;

    const SerializedFile& m_file;
    CStringA m_error;
};

// The verdicts a planning function gives.
void Written(ObjectPlan& plan, uint64_t offset, uint32_t length);
void NotWritten(ObjectPlan& plan, const char* note);
void NotExact(ObjectPlan& plan, const char* note);
