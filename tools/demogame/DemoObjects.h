#pragma once
// Contents of the demo game's objects in their classes' serialized encodings,
// for the classes the fixture builder does not already write. All contents are
// derived from a seed, so every run writes the same bytes.
#include "SerializedFileBuilder.h"

#include <string>

// A small xorshift generator: the same seed gives the same sequence on every host.
class DemoRandom {
public:
    explicit DemoRandom(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next();
    uint32_t Below(uint32_t bound) { return Next() % bound; }
    Bytes Fill(size_t n);

private:
    uint32_t m_state;
};

enum : int32_t {
    kFormatAlpha8 = 1,
    kFormatRGB24 = 3,
    kFormatARGB32 = 5,
    kFormatDXT1 = 10,
    kFormatDXT5 = 12,
};

// Bytes of a texture's pixel data with every mip level down to 1x1 when mipMap is set.
uint32_t TexturePixelSize(uint32_t width, uint32_t height, int32_t format, bool mipMap);
uint32_t MipLevelCount(uint32_t width, uint32_t height);

Bytes GameObjectData(const std::string& name, uint32_t firstComponentPathId, uint32_t componentCount);
Bytes TransformData(uint32_t gameObjectPathId, uint32_t fatherPathId, DemoRandom& random);
Bytes MonoBehaviourData(const std::string& name, uint32_t gameObjectPathId, const Bytes& fields);
Bytes AudioClipData(const std::string& name, uint32_t sampleBytes, DemoRandom& random);
Bytes MaterialData(const std::string& name, uint32_t shaderPathId, uint32_t texturePathId);
Bytes DemoTexture(const std::string& name, uint32_t width, uint32_t height, int32_t format, bool mipMap,
                  DemoRandom& random);
