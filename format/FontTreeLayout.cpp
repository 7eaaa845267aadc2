// A Font layout read from the file's own type tree, for an engine that no
// row describes (asset bundles carry their classes' trees): each field of the
// tree becomes a step of the form its nodes show, so that such a Font is read
// and written as one of a known engine. A field of a form no step reads, or
// a tree without the fields the fonts tool writes, refuses the whole tree.
#include "FontLayout.h"

#include "FontLayoutRow.h"
#include "TypeTree.h"

#include <cstring>

namespace {
using K = FontStepKind;

FontField FieldNamed(const CStringA& name) {
    for (int f = 0; f < static_cast<int>(FontField::Kept); ++f)
        if (name == FontFieldName(static_cast<FontField>(f))) return static_cast<FontField>(f);
    return FontField::Kept;
}

// An array node: its count's field and its element's.
const TypeTreeNode* ArrayOf(const TypeTreeNode& node) {
    if (node.isArray || node.children.size() != 1) return nullptr;
    const TypeTreeNode& array = node.children[0];
    return array.isArray && array.children.size() == 2 ? &array : nullptr;
}

// A layout read from a tree names itself by the file's engine.
struct TreeFontLayout : FontLayout {
    CStringA name;
};

bool IsByte(const TypeTreeNode& node) { return node.children.empty() && !node.isArray && node.size == 1 && !node.Aligned(); }

bool IsString(const TypeTreeNode& node) {
    const TypeTreeNode* array = ArrayOf(node);
    return node.type == "string" && array && IsByte(array->children[1]);
}

// Where a node of fixed size ends when it begins at offset (its padding
// included); false when its size varies.
bool EndOfFixed(const TypeTreeNode& node, uint64_t& offset, bool& padded) {
    if (node.isArray || IsString(node) || ArrayOf(node)) return false;
    if (node.children.empty()) {
        if (node.size < 0) return false;
        offset += uint64_t(node.size);
    }
    for (const TypeTreeNode& child : node.children)
        if (!EndOfFixed(child, offset, padded)) return false;
    if (node.Aligned()) {
        padded = true;
        offset = (offset + 3) / 4 * 4;
    }
    return true;
}

struct TreeSteps {
    FontLayoutRow& row;
    uint32_t position = 0;  // the fields' length so far, modulo 4, where it is known
    CStringA cause;

    bool Refuse(const TypeTreeNode& node, const char* why) {
        cause = "its field " + node.name + " (" + node.type + ") " + why;
        return false;
    }
    bool Add(const TypeTreeNode& node, FieldStep step, uint32_t size) {
        if (row.stepCount == sizeof row.steps / sizeof row.steps[0]) return Refuse(node, "is one field too many");
        row.steps[row.stepCount++] = step;
        position = (position + size) % 4;
        return true;
    }
    bool AddField(const TypeTreeNode& node);
};

// The form of the field's bytes. Strings, arrays and padded fields begin at
// a multiple of 4 in every layout the steps read: after an unaligned byte
// only fields without padding may follow.
bool TreeSteps::AddField(const TypeTreeNode& node) {
    const FontField field = FieldNamed(node.name);
    const bool atMultipleOf4 = position == 0;
    if (IsString(node)) {
        if (!node.Aligned() && !node.children[0].Aligned()) return Refuse(node, "is a string that is not padded");
        return atMultipleOf4 ? Add(node, {field, K::String, 0}, 0) : Refuse(node, "follows an unpadded byte");
    }
    if (const TypeTreeNode* array = ArrayOf(node)) {
        const TypeTreeNode& element = array->children[1];
        if (!atMultipleOf4) return Refuse(node, "follows an unpadded byte");
        if (IsByte(element)) {
            if (!node.Aligned() && !array->Aligned()) return Refuse(node, "holds bytes that are not padded");
            return Add(node, {field, K::Bytes, 0}, 0);
        }
        if (IsString(element)) return Add(node, {field, K::StringArray, 0}, 0);
        uint64_t size = 0;
        bool padded = false;
        if (!EndOfFixed(element, size, padded) || size % 4 != 0 || size == 0 || size > 0xFFFF)
            return Refuse(node, "holds elements of a form the fonts tool does not read");
        return Add(node, {field, K::Array, static_cast<uint32_t>(size)}, 0);
    }
    uint64_t size = 0;
    bool padded = false;
    if (!EndOfFixed(node, size, padded) || size > 0xFFFF) return Refuse(node, "is of a form the fonts tool does not read");
    if (padded && !atMultipleOf4) return Refuse(node, "follows an unpadded byte");
    if (node.type.Left(5) == "PPtr<") {
        if (row.pointerSize != 0 && row.pointerSize != size) return Refuse(node, "is a reference of another size");
        row.pointerSize = static_cast<uint32_t>(size);
        return Add(node, {field, K::PPtr, 0}, row.pointerSize);
    }
    if (node.children.empty() && node.size == 1) return Add(node, {field, node.Aligned() ? K::AlignedBool : K::Bool, 0}, size);
    if (node.children.empty() && size == 4) return Add(node, {field, K::Int, 0}, 4);
    return Add(node, {field, K::Fixed, static_cast<uint32_t>(size)}, static_cast<uint32_t>(size));
}

// The fields the fonts tool reads or writes must take the form it writes.
bool FieldsTheToolWrites(const TypeTreeNode& root, const FontLayoutRow& row, CStringA& cause) {
    const struct {
        FontField field;
        K kind;
        const char* type;  // the tree's type where it matters
    } needed[] = {{FontField::Name, K::String, nullptr},        {FontField::LineSpacing, K::Int, "float"},
                  {FontField::CharacterRects, K::Array, nullptr}, {FontField::Texture, K::PPtr, nullptr},
                  {FontField::FontData, K::Bytes, nullptr},       {FontField::FontSize, K::Int, "float"},
                  {FontField::Ascent, K::Int, "float"}};
    for (const auto& need : needed) {
        uint32_t i = 0;
        while (i < row.stepCount && row.steps[i].field != need.field) ++i;
        if (i == row.stepCount || row.steps[i].kind != need.kind ||
            (need.type && root.children[i].type != need.type)) {
            cause = CStringA("it has no field ") + FontFieldName(need.field) + " of the form the fonts tool writes";
            return false;
        }
        if (need.field != FontField::CharacterRects) continue;
        // The entry the table is written as: index, uv and vert rectangles, the advance, and flipped where present.
        const TypeTreeNode& entry = ArrayOf(root.children[i])->children[1];
        const uint32_t itemSize = row.steps[i].itemSize;
        const size_t count = entry.children.size();
        const bool known = (itemSize == 40 || itemSize == 44) && count == (itemSize == 40 ? 4u : 5u) &&
                           entry.children[0].size == 4 && entry.children[3].size == 4;
        uint64_t rect = 0;
        bool padded = false;
        if (!known || !EndOfFixed(entry.children[1], rect, padded) || rect != 16 ||
            !EndOfFixed(entry.children[2], rect, padded) || rect != 32) {
            cause = "its character entry is not index, uv and vert rectangles, advance (and flipped)";
            return false;
        }
    }
    return true;
}
}  // namespace

std::shared_ptr<const FontLayout> FontLayoutFromTree(const TypeTreeNode& root, const SerializedFile& file,
                                                     CStringA& cause) {
    auto layout = std::make_shared<TreeFontLayout>();
    layout->name = file.EngineVersion() + " by its type tree";
    FontLayoutRow& row = layout->row;
    std::memset(&row, 0, sizeof row);
    row.name = layout->name.GetString();
    row.wholeObject = file.Header().version != 9;
    TreeSteps steps{row, 0, CStringA()};
    for (const TypeTreeNode& child : root.children)
        if (!steps.AddField(child)) {
            cause = "the file's type tree for Font does not serve: " + steps.cause;
            return nullptr;
        }
    if (!FieldsTheToolWrites(root, row, steps.cause)) {
        cause = "the file's type tree for Font does not serve: " + steps.cause;
        return nullptr;
    }
    return layout;
}
