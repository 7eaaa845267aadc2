#pragma once
// The manifest a Windows program carries in its resources (type 24, id 1,
// the one Windows reads when it starts the program) and whether it asks to
// run with the rights of whoever starts it. Without an embedded manifest
// Windows reads "<program>.manifest" from beside the program, so a shipped
// program must carry its own.
#include <cstdint>
#include <string>
#include <vector>

// The embedded manifest's text; false, with the reason, when the program has none.
bool ReadEmbeddedManifest(const std::vector<uint8_t>& program, std::string& manifest, std::string& error);
// Whether the manifest's requestedExecutionLevel element says level "asInvoker".
bool RequestsAsInvoker(const std::string& manifest);
