#pragma once
// PNG files in memory, by libpng: a picture written with the channels its
// texture has, and any PNG read as 8-bit RGBA (palettes, grey and 16-bit
// samples converted by libpng).
#include "Bytes.h"
#include "CString.h"
#include "RgbaImage.h"
#include "TextureCodec.h"

// False, with libpng's reason, when the picture cannot be written.
bool EncodePng(const RgbaImage& picture, PictureChannels channels, Bytes& png, CStringA& cause);
// False, with the reason, for bytes that are not a whole PNG file.
bool DecodePng(const Bytes& png, RgbaImage& picture, CStringA& cause);
