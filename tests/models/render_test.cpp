// Models drawn on a real GL device into a 384 × 384 render target, on the effect path
// and on the fixed-function path: texture orientation, culling, depth, the tail-light
// rule, the deferred windows blending over the body, and the real car's coverage.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "drawing_support.h"

namespace models::testing {
namespace {

const auto* const g_environment = DrawingEnvironment::Instance();

// Quads in the xy plane, front faces wound clockwise toward a camera at -z.
std::string Quad(const char* name, float x0, float y0, float x1, float y1, float z, const char* material,
                 bool backwards = false) {
    char text[1024];
    std::snprintf(text, sizeof text, R"(
Mesh %s {
  4; %g;%g;%g;, %g;%g;%g;, %g;%g;%g;, %g;%g;%g;;
  2; %s;
  MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }
  MeshMaterialList { 1; 2; 0, 0;; { %s } }
})",
                  name, x0, y1, z, x1, y1, z, x1, y0, z, x0, y0, z,
                  backwards ? "3;0,2,1;, 3;0,3,2;" : "3;0,1,2;, 3;0,2,3;", material);
    return text;
}

// A material whose effect defaults make it show its texture colour unlit.
std::string MaterialText(const char* name, const char* texture, float r, float g, float b) {
    char text[1024];
    std::snprintf(text, sizeof text, R"(
Material %s {
  %g;%g;%g;1;; 1; 0;0;0;; 0;0;0;;
  %s%s%s
  EffectInstance { "EffectParam.fx";
    EffectParamFloats { "g_vTint"; 4; %g, %g, %g, 1; }
    EffectParamFloats { "g_fEmissive"; 1; 1; }
    EffectParamFloats { "g_fSpecular"; 1; 0; }
    EffectParamFloats { "g_fReflectivity"; 1; 0; }
  }
})",
                  name, r, g, b, *texture ? "TextureFilename { \"" : "", texture, *texture ? "\"; }" : "", r, g, b);
    return text;
}

// Seen from (0, 0, -5) with a 90° view: a quadrant-textured body, a magenta card behind
// it, a blue half-transparent front window, a tail light that must not show with a
// lamp child that must, and a back-facing card.
std::string SceneFile() {
    std::string text = "xof 0303txt 0032\n";
    text += MaterialText("Quadrants", "quadrants.png", 1, 1, 1);
    text += MaterialText("Magenta", "", 1, 0, 1);
    text += MaterialText("Cyan", "", 0, 1, 1);
    text += MaterialText("Green", "", 0, 0.8f, 0);
    text += MaterialText("Glass", "glass.png", 1, 1, 1);
    text += "Frame ROOT {\n";
    text += "Frame BODY {" + Quad("BodyMesh", -2, -2, 2, 2, 0, "Quadrants") + "}\n";
    text += "Frame FAR {" + Quad("FarMesh", -4, -4, 4, 4, 1, "Magenta") + "}\n";
    text += "Frame WINDOW_FRONT { Frame GLASS_FRONT {" + Quad("GlassMesh", 0.4f, -0.8f, 1.6f, 0.8f, -1, "Glass") +
            "} }\n";
    text += "Frame TAIL_LIGHTS {" + Quad("TailMesh", -1.6f, -0.8f, -0.4f, 0.8f, -1, "Cyan") +
            " Frame LAMP {" + Quad("LampMesh", 2.2f, -0.2f, 2.8f, 0.2f, -2, "Green") + "} }\n";
    text += "Frame BACK {" + Quad("BackMesh", -0.5f, 1.6f, 0.5f, 2.6f, -2, "Green", true) + "}\n";
    return text + "}\n";
}

platform::Image Quadrants() {
    platform::Image image{16, 16, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool right = x >= 8, bottom = y >= 8;
            const std::uint8_t r = !bottom && !right ? 220 : (bottom && right ? 220 : 0);
            const std::uint8_t g = !bottom && right ? 200 : (bottom && right ? 200 : 0);
            const std::uint8_t b = bottom && !right ? 220 : 0;
            image.rgba.insert(image.rgba.end(), {r, g, b, 255});
        }
    return image;
}

enum class Hue { Red, Green, Blue, Yellow, Magenta };

bool Shows(Rgb c, Hue hue) {
    const int lo = 60, hi = 120;
    switch (hue) {
    case Hue::Red: return c.r > hi && c.g < lo && c.b < lo;
    case Hue::Green: return c.g > hi && c.r < lo && c.b < lo;
    case Hue::Blue: return c.b > hi && c.r < lo && c.g < lo;
    case Hue::Yellow: return c.r > hi && c.g > hi && c.b < lo;
    case Hue::Magenta: return c.r > hi && c.b > hi && c.g < lo;
    }
    return false;
}

class RenderTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const MediaFolder& media = DrawingEnvironment::Media();
        platform::SavePng(media.Path() / "quadrants.png", Quadrants());
        platform::SavePng(media.Path() / "glass.png", SolidImage(4, 0, 0, 255, 128));
        g_bUseEffects = GetParam() ? 1 : 0;
        // Model numbers 0 and 2 (the car and the logo) get root steps of their own.
        g_nNextModelIndex = 3;
        m_pModel = std::make_unique<CModel>();
        CModel& m_model = *m_pModel;
        ASSERT_EQ(m_model.Load(media.Write("scene.x", SceneFile())), platform::Result::Ok);
        UpdateCombinedMatrices(m_model.m_pRoot, nullptr);
    }
    void TearDown() override {
        m_pModel.reset();
        g_bUseEffects = 1;
    }
    void Take() {
        m_picture.Take(*m_pModel, platform::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}),
                       platform::MatrixPerspectiveFovLH(platform::PI / 2, 1, 1, 100));
    }
    platform::Device& m_device = *platform::framework::GetDevice();
    std::unique_ptr<CModel> m_pModel;
    Picture m_picture{m_device};
};

TEST_P(RenderTest, DrawsTexturesUprightCullsBackFacesAndTestsDepth) {
    Take();
    struct Sample {
        int x, y;
        Hue hue;
        const char* what;
    } samples[] = {
        {135, 135, Hue::Red, "top-left texel at the top left"},
        {250, 135, Hue::Green, "top-right texel at the top right"},
        {135, 250, Hue::Blue, "bottom-left texel at the bottom left"},
        {170, 230, Hue::Blue, "the body hides the card behind it"},
        {90, 90, Hue::Magenta, "the card shows around the body"},
        {150, 170, Hue::Red, "the tail light's own mesh is not drawn"},
        {352, 192, Hue::Green, "a child of the tail lights is"},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.what);
        const Rgb c = m_picture.At(s.x, s.y);
        EXPECT_TRUE(Shows(c, s.hue)) << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
    EXPECT_TRUE(m_picture.IsWhite(192, 40)) << "a back face is culled";
}

TEST_P(RenderTest, WindowBlendsOverTheBody) {
    Take();
    const Rgb body = m_picture.At(250, 250), window = m_picture.At(240, 205);
    EXPECT_TRUE(Shows(body, Hue::Yellow));
    // Half the body's yellow and half the window's blue.
    EXPECT_GT(window.b, body.b + 60);
    EXPECT_GT(window.r, 50);
    EXPECT_LT(window.r, body.r - 40);
}

// The product's car, as the car pass sees it from the virtual camera (about 15 pixels
// to the unit at its distance).
class CarRenderTest : public ::testing::TestWithParam<bool> {};

TEST_P(CarRenderTest, CarFillsASensibleShareWithoutKeyWhite) {
    g_bUseEffects = GetParam() ? 1 : 0;
    g_nNextModelIndex = 0;
    g_nNamedFrameCount = 0;
    CModel car;
    ASSERT_EQ(car.Load(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets/zephra_6.X"), platform::Result::Ok);
    UpdateCombinedMatrices(car.m_pRoot, &g_mWorld);
    Picture picture(*platform::framework::GetDevice());
    picture.Take(car, platform::MatrixLookAtLH({0, 40, -95}, {0, 0, 0}, {0, 1, 0}),
                 platform::MatrixPerspectiveFovLH(2 * std::atan(12.8f / 103), 1, 3, 9999));
    const double share = picture.NonWhiteShare();
    EXPECT_GT(share, 0.06);
    EXPECT_LT(share, 0.8);
    // Lit and textured, not a flat silhouette: many distinct colours.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < PICTURE_SIZE; y += 2)
        for (int x = 0; x < PICTURE_SIZE; x += 2) {
            const Rgb c = picture.At(x, y);
            if (!picture.IsWhite(x, y)) colours.insert(std::uint32_t(c.r << 16 | c.g << 8 | c.b));
        }
    EXPECT_GT(colours.size(), 200u);
    g_bUseEffects = 1;
}

INSTANTIATE_TEST_SUITE_P(BothPaths, CarRenderTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Effects" : "FixedFunction";
                         });

INSTANTIATE_TEST_SUITE_P(BothPaths, RenderTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Effects" : "FixedFunction";
                         });

}  // namespace
}  // namespace models::testing
