// The looks of the product's models. The effect path draws a material from its
// texture and its effect defaults; the fixed-function path from its colours and
// texture, so both are set to agree.
#pragma once

#include "geometry.h"

namespace make_models {

// Names of the per-material values that "EffectParam.fx" declares.
inline constexpr const char* FX_TINT = "g_vTint";                    // float4: rgb × texture, a × alpha
inline constexpr const char* FX_SPECULAR_POWER = "g_fSpecularPower";  // float: highlight sharpness
inline constexpr const char* FX_SPECULAR = "g_fSpecular";            // float: highlight strength
inline constexpr const char* FX_REFLECTIVITY = "g_fReflectivity";    // float: environment map share 0 … 1
inline constexpr const char* FX_EMISSIVE = "g_fEmissive";            // float: self-lit share 0 … 1
inline constexpr const char* FX_ALPHA = "g_fAlpha";                  // float: opacity × texture alpha

struct Look {
    const char* name;
    const char* texture;
    Vector3 tint;
    float specularPower, specular, reflectivity, emissive, alpha;
};

Material MakeMaterial(const Look& look);

// The palette of the car and the small models.
namespace looks {
extern const Material BODY, CREAM, TEAL, RED, CHROME, DARK_METAL, FAN, GLASS, INTERIOR, DECAL, TAIL_LAMP,
    HEAD_LAMP, NAV_RED, NAV_GREEN, AMBER, BOOSTER_GLOW, HORIZON, PATH, LOGO, LOGO_BACK;
}

}  // namespace make_models
