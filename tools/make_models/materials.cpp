/*
 * Turns a compact row of look values into a full Material, and builds the shared palette from such
 * rows. MakeMaterial writes each look twice, as fixed-function colours and as named effect
 * defaults, so that both drawing paths start from the same numbers. The palette entries are
 * namespace-scope constants built by running that function at start-up, so initialisers of globals
 * in other source files must not rely on them being ready.
 */
#include "materials.h"

namespace make_models {

Material MakeMaterial(const Look& look) {
    Material m;
    m.name = look.name;
    m.texture = look.texture;
    // Opacity travels in the fourth diffuse component here, but in its own FX_ALPHA value among
    // the effect defaults.
    m.diffuse = {look.tint.x, look.tint.y, look.tint.z, look.alpha};
    m.power = look.specularPower;
    m.specular = {look.specular, look.specular, look.specular};
    // The glow takes the tint's hue: TAIL_LAMP's tint (1.0, 0.16, 0.12) at 0.9 gives (0.9, 0.144,
    // 0.108).
    m.emissive = {look.tint.x * look.emissive, look.tint.y * look.emissive, look.tint.z * look.emissive};
    auto floats = [](const char* name, std::vector<float> values) {
        EffectDefault d;
        d.name = name;
        d.kind = EffectDefault::FLOATS;
        d.floats = std::move(values);
        return d;
    };
    // The order matters as well as the names: RenderPreview reads reflectivity as entry 3 and
    // emissive as entry 4. The tint's fourth value stays 1 because opacity has its own entry; an
    // alpha of 0.5 put in both would multiply to 0.25.
    m.defaults = {
        floats(FX_TINT, {look.tint.x, look.tint.y, look.tint.z, 1.0f}),
        floats(FX_SPECULAR_POWER, {look.specularPower}),
        floats(FX_SPECULAR, {look.specular}),
        floats(FX_REFLECTIVITY, {look.reflectivity}),
        floats(FX_EMISSIVE, {look.emissive}),
        floats(FX_ALPHA, {look.alpha}),
    };
    return m;
}

namespace looks {
// name, texture, tint, specular power, specular, reflectivity, emissive, alpha
const Material BODY = MakeMaterial({"BODY_PAINT", "zephra_body.png", {1, 1, 1}, 48, 0.9f, 0.22f, 0, 1});
// Entries sharing zephra_paint.png differ in colour through the tint alone.
const Material CREAM = MakeMaterial({"CREAM_PAINT", "zephra_paint.png", {0.98f, 0.93f, 0.82f}, 48, 0.9f, 0.2f, 0, 1});
const Material TEAL = MakeMaterial({"TEAL_PAINT", "zephra_paint.png", {0.22f, 0.70f, 0.68f}, 48, 0.9f, 0.22f, 0, 1});
const Material RED = MakeMaterial({"RED_PAINT", "zephra_paint.png", {0.88f, 0.20f, 0.17f}, 48, 0.9f, 0.2f, 0, 1});
const Material CHROME = MakeMaterial({"CHROME", "zephra_metal.png", {0.95f, 0.95f, 0.97f}, 90, 1.0f, 0.85f, 0, 1});
const Material DARK_METAL = MakeMaterial({"DARK_METAL", "zephra_metal.png", {0.30f, 0.32f, 0.35f}, 40, 0.5f, 0.25f, 0, 1});
const Material FAN = MakeMaterial({"FAN_BLADES", "zephra_fan.png", {0.85f, 0.86f, 0.88f}, 60, 0.7f, 0.4f, 0, 1});
// Alpha is 1 here, so in the preview any see-through comes from the texture's alpha channel.
const Material GLASS = MakeMaterial({"GLASS", "zephra_glass.png", {0.80f, 0.92f, 1.0f}, 110, 1.0f, 0.6f, 0, 1});
const Material INTERIOR = MakeMaterial({"INTERIOR", "zephra_interior.png", {0.78f, 0.30f, 0.24f}, 12, 0.15f, 0.02f, 0, 1});
const Material DECAL = MakeMaterial({"DECAL", "zephra_decal.png", {1, 1, 1}, 48, 0.6f, 0.15f, 0, 1});
const Material TAIL_LAMP = MakeMaterial({"TAIL_LAMP", "zephra_lamp.png", {1.0f, 0.16f, 0.12f}, 80, 1.0f, 0.2f, 0.9f, 1});
const Material HEAD_LAMP = MakeMaterial({"HEAD_LAMP", "zephra_lamp.png", {1.0f, 0.97f, 0.86f}, 80, 1.0f, 0.3f, 0.8f, 1});
const Material NAV_RED = MakeMaterial({"NAV_RED", "zephra_lamp.png", {1.0f, 0.15f, 0.15f}, 80, 1.0f, 0.2f, 0.9f, 1});
const Material NAV_GREEN = MakeMaterial({"NAV_GREEN", "zephra_lamp.png", {0.2f, 1.0f, 0.35f}, 80, 1.0f, 0.2f, 0.9f, 1});
const Material AMBER = MakeMaterial({"AMBER_LAMP", "zephra_lamp.png", {1.0f, 0.62f, 0.12f}, 80, 1.0f, 0.2f, 0.9f, 1});
// Emissive 1 makes the preview ignore diffuse light for this material altogether.
const Material BOOSTER_GLOW = MakeMaterial({"BOOSTER_GLOW", "zephra_lamp.png", {0.45f, 0.8f, 1.0f}, 20, 0.3f, 0.0f, 1.0f, 1});
const Material HORIZON = MakeMaterial({"HORIZON_BALL", "horizon.png", {1, 1, 1}, 30, 0.35f, 0.05f, 0.35f, 1});
const Material PATH = MakeMaterial({"PATH_RIBBON", "zephra_path.png", {1.0f, 0.85f, 0.3f}, 10, 0.1f, 0.0f, 0.8f, 1});
const Material LOGO = MakeMaterial({"LOGO_FACE", "pomly_logo.png", {1, 1, 1}, 40, 0.6f, 0.2f, 0.2f, 1});
const Material LOGO_BACK = MakeMaterial({"LOGO_BACK", "zephra_metal.png", {0.9f, 0.9f, 0.92f}, 80, 0.9f, 0.7f, 0, 1});
}  // namespace looks

}  // namespace make_models
