#pragma once
// The classes of objects that the repacker replaces and the exporter writes,
// in one table that both programs read: how an object is recognised, the
// ending of its replacement file, and its kind, which selects the repacker's
// rule and the exporter's plan. Adding a class is one row here, one rule and
// one plan.
#include "EngineLayouts.h"
#include "ImageView.h"

#include <cstdint>

enum class ObjectKind { TextAsset, Shader, Font, Texture, TextBox, Other };

struct ObjectClass {
    ObjectKind kind;
    int32_t typeId;            // the type id of a named class; 0 where the object itself tells (text box, other)
    const char* name;          // as the listing shows it
    const char* ending;        // "<index>_<name><ending>" is its replacement file; nullptr: not looked up by name
    bool dropsByteOrderMark;   // a leading UTF-8 byte-order mark of the file is not part of the text
};

// The class of an object of that type id whose stored bytes are object, in
// a file of that layout: a class whose rule does not know the layout is
// replaced as a whole object there.
const ObjectClass& ClassOfObject(int32_t typeId, const ImageView& object,
                                 const EngineLayout& layout = FormatNineLayout());
// True for the classes whose objects begin with their name and are looked up by it.
bool IsNamedClass(int32_t typeId);
const ObjectClass& ClassOfKind(ObjectKind kind);
