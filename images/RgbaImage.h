#pragma once
// A picture as the image files hold it: 8-bit red, green, blue and alpha per
// pixel, the top row first. The textures' own formats are decoded into it and
// encoded from it.
#include "Bytes.h"

#include <cstddef>
#include <cstdint>

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    Bytes pixels;  // width * height * 4 bytes

    RgbaImage() {}
    RgbaImage(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t(w) * h * 4, 0) {}
    uint8_t* Row(uint32_t y) { return pixels.data() + size_t(y) * width * 4; }
    const uint8_t* Row(uint32_t y) const { return pixels.data() + size_t(y) * width * 4; }
};

// The engine keeps the bottom row first, the image files the top row first:
// the same reversal of rows goes either way.
void FlipRows(RgbaImage& image);
