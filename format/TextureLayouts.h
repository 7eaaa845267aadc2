#pragma once
// The fields of Texture2D after its name, by the engine that wrote the file:
// one row per range of engines, each a line of field codes in stored order.
// The texture's fields are read by walking that line, so that a field that
// moves or a new field between engines is one letter in one row.
#include <cstdint>

struct TextureLayout {
    const char* firstEngine;  // the range begins with this engine
    // i int32 kept, b byte kept, A zero bytes to a multiple of 4, s aligned string,
    // 6 / 8 16 or 24 bytes kept (the texture settings), y byte array (aligned);
    // W width, H height, C complete image size, F format, m mip flag byte,
    // M mip count int32, D the image data (length, bytes, padding),
    // S / L the stream reference: a 32- or 64-bit offset, a 32-bit size, a path.
    const char* fields;
};

// The row of a file of that format written by that engine; a file stamped with
// no version takes its format's first engine, as EngineLayouts does.
const TextureLayout& TextureLayoutOfEngine(uint32_t format, const char* engineVersion);
const TextureLayout& FormatNineTextureLayout();
