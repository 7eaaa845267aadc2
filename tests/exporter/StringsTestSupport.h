#pragma once
// Shared by the strings tests: the objects that hold texts in games, built as
// the engine stores them, and gettext's own tools run over the PO files.
#include "ExportTestSupport.h"
#include "PoFile.h"

#include <map>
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

// "msgfmt --check" over the file: empty when it passes, else what it said.
std::string MsgfmtCheck(const std::string& poPath);
// Runs a command through the shell; output is what it writes to its standard output.
int RunTool(const std::string& command, std::string& output);

// The entries of a PO file, by context; the file must parse.
std::map<std::string, PoEntry> PoEntriesOf(const std::string& poPath);
// Runs ostrak-export with these arguments, as its command line does.
int RunExporterProgram(std::vector<std::string> args);
