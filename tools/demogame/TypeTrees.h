#pragma once
// Field trees of the classes that asset bundles describe, in pre-order, as the
// builder takes them. The trees match the object encodings this tool writes.
#include "SerializedFileBuilder.h"

#include <vector>

enum : int32_t {
    kClassGameObject = 1,
    kClassTransform = 4,
    kClassMaterial = 21,
    kClassTexture2D = 28,
    kClassShader = 48,
    kClassTextAsset = 49,
    kClassAudioClip = 83,
    kClassMonoBehaviour = 114,
    kClassFont = 128,
    kClassAssetBundle = 142,
};

std::vector<TypeNode> Texture2DTree();    // 24 nodes
std::vector<TypeNode> TextAssetTree();    // 13 nodes
std::vector<TypeNode> AssetBundleTree();  // 54 nodes
