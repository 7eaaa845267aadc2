#pragma once
// A texture object of an asset file as the picture files a translator edits:
// its first level written as a PNG, and a PNG turned into the DDS file that
// the repacker reads, in the texture's own format and number of levels.
#include "Bytes.h"
#include "CFile.h"
#include "Failure.h"
#include "ObjectFields.h"
#include "ObjectPlan.h"
#include "RgbaImage.h"

// "<index>_<name>.png" beside the plan's "<index>_<name>.dds".
CStringA PngFileName(const ObjectPlan& plan);

// The texture header that lies before the plan's pixels. False, with a
// failure of the asset file, when it cannot be read.
bool ReadPlannedTexture(CFile& assetFile, const ObjectPlan& plan, TextureHeader& header, Failure& failure);

// Why the texture has no PNG form here ("texture format 25 (BC7) has no PNG
// form here"), or an empty text when it has one.
CStringA WhyNoPng(const ObjectPlan& plan, const TextureHeader& header);

// The texture's first level as a PNG file. False, with the failure, when the
// asset file cannot be read or the PNG not written.
bool TexturePngFile(CFile& assetFile, const ObjectPlan& plan, const TextureHeader& header, Bytes& png,
                    Failure& failure);

// The DDS file of the texture's format and level count (levels below the
// first by a box filter of the one above) from a PNG of the texture's size,
// or of any size when resize is set. False, with the reason, for a PNG that
// is broken or of another size.
bool DdsFromPng(const TextureHeader& header, const Bytes& png, bool resize, Bytes& dds, CStringA& cause);
// The same from a picture in memory, of any size.
bool DdsFromPicture(const TextureHeader& header, const RgbaImage& picture, Bytes& dds, CStringA& cause);
