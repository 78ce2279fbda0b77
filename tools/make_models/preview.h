// A small software renderer for looking at the generated models: it poses frames,
// shades with the textures, a key light and the lobby reflection, and draws the
// windows and decals last with alpha blending, as the program does.
#pragma once

#include <map>
#include <string>

#include "frames.h"
#include "platform/image.h"

namespace make_models {

struct PreviewPose {
    // Frame name → rotation (pitch, yaw, roll) applied in the frame's own space.
    std::map<std::string, Vector3> rotations;
    // Frame name → rise of the frame's translation in its parent's space.
    std::map<std::string, float> lifts;
};

struct PreviewCamera {
    Vector3 eye, at;
    float fovY = 0.5f;
};

platform::Image RenderPreview(const Frame& root, const PreviewPose& pose, const PreviewCamera& camera,
                              const std::map<std::string, platform::Image>& textures,
                              const platform::CubeImage& environment, int size);

}  // namespace make_models
