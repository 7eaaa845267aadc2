#pragma once
// Shared by the strings tests: the objects that hold texts in games, built as
// the engine stores them, and the exporter's command line run in the test.
#include "ExportTestSupport.h"

#include <string>
#include <vector>

Bytes PPtr(int32_t fileId, int32_t pathId);
// A script object: game object, enabled, script, name, then its own fields.
Bytes ScriptObject(int32_t scriptPathId, const std::string& name, const Bytes& fields, int32_t scriptFileId = 0);
// MonoScript: name, execution order, properties hash, class name, namespace, assembly, editor flag.
Bytes MonoScript(const std::string& className, const std::string& nameSpace);
// GameObject: one component, layer, name, tag, active.
Bytes GameObject(const std::string& name);
// GUIText of 3.5: game object, enabled, text, then its other fields.
Bytes GuiText(const std::string& text, int32_t gameObjectPathId);
// TextMesh: game object, text, then numbers.
Bytes TextMesh(const std::string& text, int32_t gameObjectPathId);

// The tree nodes of GUIText and of a script with a text and an array of
// items, each with a label.
std::vector<TypeNode> GuiTextTree();
std::vector<TypeNode> ScriptTree();
Bytes ScriptFields(const std::string& text, const std::vector<std::string>& labels);

