/*
 * Turns a type id, and where that is not enough the object's bytes, into a row of fixed class
 * data. Named rows are searched first, then the text-box test, with kOtherClass when nothing fits.
 * The references returned point at constants that last as long as the program.
 */
#include "ObjectClasses.h"

#include "ObjectFields.h"

namespace {
const ObjectClass kNamedClasses[] = {
    {ObjectKind::Texture, 28, "Texture2D", ".dds", false},
    {ObjectKind::Shader, 48, "Shader", ".code", false},
    {ObjectKind::TextAsset, 49, "TextAsset", ".xml", true},
    {ObjectKind::Font, 128, "Font", ".font", false},
};
// Told apart by what the object holds, not by a type id of their own.
const ObjectClass kTextBoxClass = {ObjectKind::TextBox, 0, "text box", nullptr, false};
const ObjectClass kOtherClass = {ObjectKind::Other, 0, "other", nullptr, false};
}  // namespace

bool RuleKnowsLayout(ObjectKind kind, const EngineLayout& layout) {
    if (kind == ObjectKind::Font) return layout.fontRule;
    return kind != ObjectKind::Shader || layout.shaderSource;
}

const ObjectClass& ClassOfObject(int32_t typeId, const ImageView& object, const EngineLayout& layout) {
    // A matching id ends the search even where the layout has no rule: a font, id 128, without
    // layout.fontRule gives kOtherClass, though IsNamedClass(128) is still true.
    for (const ObjectClass& named : kNamedClasses)
        if (named.typeId == typeId) return RuleKnowsLayout(named.kind, layout) ? named : kOtherClass;
    return IsTextBox(typeId, object) ? kTextBoxClass : kOtherClass;
}

bool IsNamedClass(int32_t typeId) {
    for (const ObjectClass& named : kNamedClasses)
        if (named.typeId == typeId) return true;
    return false;
}

const ObjectClass& ClassOfKind(ObjectKind kind) {
    for (const ObjectClass& named : kNamedClasses)
        if (named.kind == kind) return named;
    return kind == ObjectKind::TextBox ? kTextBoxClass : kOtherClass;
}
