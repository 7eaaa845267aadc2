#pragma once
// Shared by the strings tests: the objects that hold texts in games, built as
// the engine stores them, and the exporter's command line run in the test.
#include "ExportTestSupport.h"
#include "SceneObjects.h"

#include <string>
#include <vector>

// GUIText of 3.5: game object, enabled, text, then its other fields.
Bytes GuiText(const std::string& text, int32_t gameObjectPathId);

// The tree nodes of GUIText and of a script with a text and an array of
// items, each with a label.
std::vector<TypeNode> GuiTextTree();
std::vector<TypeNode> ScriptTree();
Bytes ScriptFields(const std::string& text, const std::vector<std::string>& labels);

