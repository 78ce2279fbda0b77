// Drawing the layout into the three textures, checking it, and the review map.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image.h"
#include "skin_layout.h"

namespace skin {

// The three textures as plain RGBA pictures. Every texel that is not transparent keeps
// its channels at most MAX_CHANNEL, so that no texel, blended over the popup's white key
// at any opacity that shows, turns into the key colour.
// At a scale of 2 every texture is twice as wide and high, its pictures drawn afresh at
// that size (they are vector art), for screens of two device pixels a pixel.
constexpr int MAX_CHANNEL = 240;
std::array<platform::Image, TEXTURE_COUNT> DrawTextures(const std::vector<Entry>& entries, int scale = 1);
// Where the texture of that scale is written in the assets folder: "UI/x.png", "UI/x@2x.png".
std::string TextureFile(int texture, int scale);

// Rule conflicts and clear overlaps that are not clear, as "name and name" texts.
std::vector<std::string> Conflicts(const std::vector<Entry>& entries,
                                   const std::array<platform::Image, TEXTURE_COUNT>& textures);

// Each texture with every rectangle outlined and named, side by side.
platform::Image DrawMap(const std::vector<Entry>& entries, const std::array<platform::Image, TEXTURE_COUNT>& textures);

}  // namespace skin
