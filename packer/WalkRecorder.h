#pragma once
// The second outcome of the rebuild walk: instead of writing the rebuilt file,
// it tells a recorder what each rule did. The rules run unchanged, so what is
// recorded is what a pack would do.
#include "Repack.h"

class WalkRecorder {
public:
    virtual ~WalkRecorder() {}
    // A rule loaded the replacement file fileName for the object.
    virtual void FileLoaded(const ObjectContext& ctx, const CStringA& fileName, const LoadedFile& file) = 0;
    // The bytes the rule would write for the current object, in order.
    virtual void Output(const void* bytes, uint32_t n) = 0;
    // The object is done: replaced or unchanged, with its name if its class has one.
    virtual void ObjectDone(const ObjectContext& ctx, bool replaced) = 0;
    // The text-box file as the walk leaves it, after the last object.
    virtual void TextBoxesDone(const TextBoxSource& source) = 0;
};
