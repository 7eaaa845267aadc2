#pragma once
// Writes the engine's compressed web-bundle container around one serialized
// file: a big-endian header, then one LZMA stream ("LZMA alone" framing)
// holding a big-endian file directory and the file. Used for the demo game's
// font bundle and the sample patch's replacement bundle.
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// Layout constants of the bundles this writer produces.
enum : uint32_t {
    kWebBundleFormat = 3,
    kWebBundleHeaderSize = 60,      // one level
    kWebBundleFileAlignment = 16,   // where the file starts in the body: 64 after a "CAB-" name
};
extern const char kWebBundleSignature[];      // "UnityWeb"
extern const char kWebBundlePlayerVersion[];  // "3.x.x"
extern const char kWebBundleEngineVersion[];  // "3.5.0f5"

// One bundle holding one file under name. Throws std::runtime_error with the
// reason when the name holds a NUL byte, the compressor fails or the bundle
// would not fit its 32-bit fields.
Bytes WriteWebBundle(const std::string& name, const Bytes& serializedFile);
