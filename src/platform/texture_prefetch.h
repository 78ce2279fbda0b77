// Texture files decoded ahead on a thread of their own. Started before the window system
// and the device, whose start leaves the processor waiting for a tenth of a second, it
// lets the first loads of the car's textures and the skins find their pictures decoded.
// The loaders (LoadPng, LoadTexture, LoadCubeTexture) take a file's picture from here once,
// exactly as they would have read it; a later load reads the file again.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/image.h"

namespace platform {

// What the loaders make of one file's bytes: its PNG picture, else its DDS content.
struct DecodedTexture {
    std::optional<Image> png;
    std::optional<DdsTexture> dds;
};

// Starts decoding the PNG and DDS files (by their names' endings) directly in the folders.
// Nothing when a prefetch has started already.
void PrefetchTextures(const std::vector<std::filesystem::path>& folders);
// The file's decoded content, once, when it was prefetched; waits for the prefetch to end.
std::optional<DecodedTexture> TakePrefetchedTexture(const std::filesystem::path& path);
// Waits for the prefetch and drops what no load took.
void EndTexturePrefetch();

}  // namespace platform
