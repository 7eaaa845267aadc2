// The class names that the listing shows: the engine's, and for script
// objects the class of their script.
#include "Listing.h"

#include "FileReadAt.h"
#include "MetadataImage.h"
#include "ObjectNaming.h"
#include "ObjectStrings.h"

std::string ClassColumn(const ObjectPlan& plan, const ScriptClasses& scripts, size_t position) {
    std::string column = ObjectClassName(plan.info);
    if (position < scripts.size() && !scripts[position].IsEmpty())
        column += std::string(" (") + scripts[position].GetString() + ")";
    return column;
}

ScriptClasses FindScriptClasses(CFile& assetFile, const CStringA& assetPath, const std::vector<ObjectPlan>& plans,
                                SiblingFiles* siblings) {
    ScriptClasses scripts(plans.size());
    MetadataImage metadata;
    CStringA cause;
    // The listing stands without them: a file that planned reads again, and a
    // script that cannot be found is shown without its class.
    if (!metadata.Load(assetFile, cause)) return scripts;
    ObjectNaming naming(metadata.File(), assetFile, assetPath, siblings);
    // The script object's header up to its name holds its script's reference.
    unsigned char header[64];
    const uint32_t length = metadata.File().Layout().scriptNameOffset;
    for (size_t i = 0; i < plans.size(); ++i) {
        const ObjectInfo& info = plans[i].info;
        if (!IsScriptObject(info) || info.byteSize < length) continue;
        if (!ReadFileAt(assetFile, metadata.File().ObjectOffset(info), length, header, cause)) continue;
        scripts[i] = naming.ScriptClassOf(info, metadata.File().ObjectView(header, length));
    }
    return scripts;
}
