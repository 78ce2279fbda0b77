// The models' textures, painted procedurally so that they can be made again exactly.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/image.h"

namespace make_models {

// File name and picture of every PNG texture the models name.
std::vector<std::pair<std::string, platform::Image>> MakeTextures();
// The environment the chrome and glass reflect: a bright lobby with tall windows.
platform::CubeImage MakeLobbyCube(int size);

}  // namespace make_models
