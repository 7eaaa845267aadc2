/*
 * Encodes each object by appending its fields to a byte vector, so the order of the append calls
 * is the format. Padding to 4 is counted from the object's start. Random contents come from a
 * generator passed by reference, and each draw advances it, so the number and order of draws
 * decide what later objects contain. A texture's size is summed over its mip levels before its
 * pixels are drawn.
 */
#include "DemoObjects.h"

#include <algorithm>
#include <cstring>

namespace {
void AppendFloat(Bytes& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    AppendU32(out, bits);
}
// The leading 0 selects the file the object itself is in; a pathId of 0 stands for no object, as
// for a Transform without a father.
void AppendPPtr(Bytes& out, uint32_t pathId) {
    AppendU32(out, 0);
    AppendU32(out, pathId);
}
void AlignTo4(Bytes& out) { out.resize((out.size() + 3) / 4 * 4, 0); }

// The DXT formats store blocks of 4x4 pixels, so sides round up to whole blocks and a 2x2 level
// still takes 8 or 16 bytes. A format not listed counts as one byte per pixel, which Alpha8 relies
// on.
uint32_t LevelSize(uint32_t width, uint32_t height, int32_t format) {
    switch (format) {
    case kFormatDXT1: return std::max(1u, (width + 3) / 4) * std::max(1u, (height + 3) / 4) * 8;
    case kFormatDXT5: return std::max(1u, (width + 3) / 4) * std::max(1u, (height + 3) / 4) * 16;
    case kFormatRGB24: return width * height * 3;
    case kFormatARGB32: return width * height * 4;
    default: return width * height;
    }
}
}  // namespace

// These steps map zero to zero, which is why the constructor replaces a zero seed; a nonzero state
// never becomes zero.
uint32_t DemoRandom::Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

// Uses the top byte of one draw per output byte, so the generator advances n steps.
Bytes DemoRandom::Fill(size_t n) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(Next() >> 24);
    return out;
}

uint32_t MipLevelCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

// With mipMap, a 32x32 DXT1 texture takes 512 + 128 + 32 + 8 + 8 + 8 = 696 bytes over six levels;
// without it, just the 512.
uint32_t TexturePixelSize(uint32_t width, uint32_t height, int32_t format, bool mipMap) {
    uint32_t levels = mipMap ? MipLevelCount(width, height) : 1;
    uint32_t total = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        total += LevelSize(width, height, format);
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    return total;
}

Bytes GameObjectData(const std::string& name, uint32_t firstComponentPathId, uint32_t componentCount) {
    Bytes out;
    AppendU32(out, componentCount);
    // The components must have consecutive path ids with the Transform first, because only the
    // first id is passed in.
    for (uint32_t i = 0; i < componentCount; ++i) {
        AppendU32(out, uint32_t(i == 0 ? 4 : 114));  // the component's class
        AppendPPtr(out, firstComponentPathId + i);
    }
    AppendU32(out, 0);  // layer
    AppendAlignedString(out, name);
    out.push_back(0); out.push_back(0);  // tag
    out.push_back(1);                    // active
    AlignTo4(out);
    return out;
}

Bytes TransformData(uint32_t gameObjectPathId, uint32_t fatherPathId, DemoRandom& random) {
    Bytes out;
    AppendPPtr(out, gameObjectPathId);
    const float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (float r : rotation) AppendFloat(out, r);
    // Below gives 0 to 2000, so each coordinate lies between -10.00 and 10.00. The cast to int
    // comes first because an unsigned subtraction would wrap for draws below 1000.
    for (int i = 0; i < 3; ++i) AppendFloat(out, float(int(random.Below(2001)) - 1000) / 100.0f);
    for (int i = 0; i < 3; ++i) AppendFloat(out, 1.0f);
    AppendU32(out, 0);  // no children
    AppendPPtr(out, fatherPathId);
    return out;
}

Bytes MonoBehaviourData(const std::string& name, uint32_t gameObjectPathId, const Bytes& fields) {
    Bytes out;
    AppendPPtr(out, gameObjectPathId);
    out.push_back(1);  // enabled
    AlignTo4(out);
    AppendPPtr(out, 1);  // the script
    AppendAlignedString(out, name);
    AppendBytes(out, fields);
    return out;
}

Bytes AudioClipData(const std::string& name, uint32_t sampleBytes, DemoRandom& random) {
    Bytes out;
    AppendAlignedString(out, name);
    AppendU32(out, 2);   // format
    AppendU32(out, 14);  // type: Ogg Vorbis
    out.push_back(0);    // 3D
    out.push_back(0);    // hardware
    AlignTo4(out);
    AppendU32(out, 1);   // stream: decompress on load
    AppendU32(out, sampleBytes);
    Bytes samples = random.Fill(sampleBytes);
    const char oggPage[4] = {'O', 'g', 'g', 'S'};
    // The min keeps the copy inside samples when fewer than 4 bytes were asked for.
    std::copy(oggPage, oggPage + std::min<size_t>(4, samples.size()), samples.begin());
    AppendBytes(out, samples);
    AlignTo4(out);
    return out;
}

Bytes MaterialData(const std::string& name, uint32_t shaderPathId, uint32_t texturePathId) {
    Bytes out;
    AppendAlignedString(out, name);
    AppendPPtr(out, shaderPathId);
    AppendU32(out, 1);  // texture environments
    AppendAlignedString(out, "_MainTex");
    AppendPPtr(out, texturePathId);
    AppendFloat(out, 1.0f); AppendFloat(out, 1.0f);  // scale
    AppendFloat(out, 0.0f); AppendFloat(out, 0.0f);  // offset
    AppendU32(out, 1);  // floats
    AppendAlignedString(out, "_Cutoff");
    AppendFloat(out, 0.5f);
    AppendU32(out, 1);  // colours
    AppendAlignedString(out, "_Color");
    for (int i = 0; i < 4; ++i) AppendFloat(out, 1.0f);
    return out;
}

Bytes DemoTexture(const std::string& name, uint32_t width, uint32_t height, int32_t format, bool mipMap,
                  DemoRandom& random) {
    uint32_t imageCount = 1;
    Bytes pixels = random.Fill(TexturePixelSize(width, height, format, mipMap));
    return TextureData(name, width, height, format, pixels, mipMap, imageCount);
}
