// A real device under the test display, the drawing resources made as the device-created
// callback makes them (from a media folder of the test's own), and a 384 × 384 picture
// of a model taken through the render target as the car pass takes it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "models/model_draw.h"
#include "platform/framework.h"
#include "platform/image.h"
#include "shared/camera.h"

namespace models::testing {

inline constexpr int PICTURE_SIZE = 384;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline platform::Image SolidImage(int size, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    platform::Image image{size, size, {}};
    for (int i = 0; i < size * size; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, a});
    return image;
}

// A lobby to reflect: each face its own muted colour.
inline platform::CubeImage LobbyCube() {
    platform::CubeImage cube;
    const std::uint8_t shades[6][3] = {{90, 80, 70}, {70, 80, 90}, {120, 120, 130}, {50, 45, 40}, {80, 90, 80}, {90, 70, 80}};
    for (int f = 0; f < 6; ++f) cube.faces[f] = {SolidImage(8, shades[f][0], shades[f][1], shades[f][2], 255)};
    return cube;
}

// The media the device-created step looks for: the product's effect and a small lobby.
class MediaFolder {
public:
    // The process id keeps test programs that run side by side in separate folders. The current
    // directory belongs to the whole process, so relative paths resolve inside this folder until
    // the destructor puts the old one back.
    MediaFolder() {
        m_path = std::filesystem::temp_directory_path() / ("zephra-drawing-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path);
        std::filesystem::copy_file(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets/EffectParam.fx",
                                   m_path / "EffectParam.fx", std::filesystem::copy_options::overwrite_existing);
        platform::SaveCubeDds(m_path / "lobbycube.dds", LobbyCube());
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_path);
    }
    ~MediaFolder() {
        // The error_code overloads report failure without throwing, since an exception leaving a
        // destructor would end the program. The old directory is restored first, so the process is
        // not left standing in a removed one.
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the path is returned; binary mode keeps line ends as given.
        std::ofstream(m_path / name, std::ios::binary) << text;
        return m_path / name;
    }

private:
    std::filesystem::path m_path, m_previous;
};

// The states the device-reset callback sets and the car pass's four lights.
inline void PrepareDevice(platform::Device& device) {
    SetDrawingStates(device);
    struct L {
        platform::Vector3 direction;
        platform::ColorValue diffuse;
    } lights[4] = {{{1.0f, 0.5f, 1.0f}, {0.35f, 0.2f, 0.9f, 0}},
                   {{0.5f, -1.0f, 0.5f}, {1.25f, 1.25f, 1.25f, 0}},
                   {{-1.0f, -0.5f, 1.0f}, {0.2f, 0.05f, 0.9f, 0}},
                   {{0.0f, 0.7f, 1.0f}, {0.35f, 0.15f, 0.05f, 0}}};
    for (int i = 0; i < 4; ++i) {
        platform::Light light;
        // The table's directions are not of unit length: {1, 0.5, 1} has length 1.5 and becomes
        // about {0.667, 0.333, 0.667}.
        light.direction = platform::Normalize(lights[i].direction);
        light.diffuse = lights[i].diffuse;
        light.range = 5000;
        EXPECT_TRUE(Succeeded(device.SetLight(i, light)));
        EXPECT_TRUE(Succeeded(device.LightEnable(i, true)));
    }
}

// Draws a model into a texture and keeps a copy in system memory, which At and the methods built
// on it read. Take must run before pixels are read, and a further Take replaces the picture. The
// device is held by reference and must outlive this object.
class Picture {
public:
    explicit Picture(platform::Device& device) : m_device(device) {
        EXPECT_TRUE(Succeeded(device.CreateTexture(PICTURE_SIZE, PICTURE_SIZE, 1, platform::Usage::RenderTarget,
                                                   platform::Format::X8R8G8B8, m_texture)));
        EXPECT_TRUE(Succeeded(device.CreateRenderToSurface(PICTURE_SIZE, PICTURE_SIZE, platform::Format::X8R8G8B8, true,
                                                           platform::Format::D16, m_renderToSurface)));
        EXPECT_TRUE(Succeeded(device.CreateOffscreenPlainSurface(PICTURE_SIZE, PICTURE_SIZE, platform::Format::X8R8G8B8,
                                                                 platform::Pool::SystemMemory, m_system)));
    }

    // The car pass: white clear, the view values on the default effect, the model.
    void Take(const CModel& model, const platform::Matrix& view, const platform::Matrix& projection) {
        EXPECT_TRUE(Succeeded(m_renderToSurface->BeginScene(*m_texture->SurfaceLevel0())));
        EXPECT_TRUE(Succeeded(m_device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0)));
        // The camera is handed over three ways: as device transforms, as the inverse view on the
        // default effect when there is one, and in the draw view passed to DrawModel.
        m_device.SetTransform(platform::TransformKind::View, view);
        m_device.SetTransform(platform::TransformKind::Projection, projection);
        if (g_pDefaultEffect) {
            EXPECT_TRUE(Succeeded(g_pDefaultEffect->SetVector("g_vLight", {0, 0, 0, 1})));
            EXPECT_TRUE(Succeeded(g_pDefaultEffect->SetMatrix("g_mViewInv", platform::MatrixInverse(view).value())));
        }
        DrawModel(model, m_device, MakeDrawView(view, projection));
        EXPECT_TRUE(Succeeded(m_renderToSurface->EndScene()));
        // The copy follows EndScene, so the drawing into the texture is finished before it is
        // read.
        EXPECT_TRUE(Succeeded(m_device.GetRenderTargetData(*m_texture->SurfaceLevel0(), *m_system)));
    }

    Rgb At(int x, int y) const {
        // Rows follow one another without padding, so (2, 1) is element 386. A value of 0x00FF8040
        // gives 255, 128, 64; the top byte is ignored. x and y must lie in 0–383.
        const std::uint32_t p = m_system->Pixels()[size_t(y) * PICTURE_SIZE + size_t(x)];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
    bool IsWhite(int x, int y) const {
        const Rgb c = At(x, y);
        return c.r == 255 && c.g == 255 && c.b == 255;
    }
    double NonWhiteShare() const {
        // The clear is white, so the model's share is what is no longer white; a model pixel that
        // comes out pure white counts as background. 36,864 of the 147,456 pixels would give 0.25.
        int count = 0;
        for (int y = 0; y < PICTURE_SIZE; ++y)
            for (int x = 0; x < PICTURE_SIZE; ++x) count += !IsWhite(x, y);
        return double(count) / (PICTURE_SIZE * PICTURE_SIZE);
    }

private:
    platform::Device& m_device;
    std::unique_ptr<platform::Texture> m_texture;
    std::unique_ptr<platform::RenderToSurface> m_renderToSurface;
    std::unique_ptr<platform::Surface> m_system;
};

// One device and the drawing resources for a whole test program.
class DrawingEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The folder must be current before CreateDrawingResources looks for its media. A failed
        // ASSERT_TRUE leaves SetUp at once, so later steps can rely on the device.
        m_media = std::make_unique<MediaFolder>();
        ASSERT_TRUE(Succeeded(platform::framework::Init(false, false, false, false)));
        ASSERT_TRUE(Succeeded(platform::framework::CreateDevice(0, true, 200, 200, nullptr, nullptr, nullptr)));
        ASSERT_TRUE(Succeeded(CreateDrawingResources(*platform::framework::GetDevice())));
        PrepareDevice(*platform::framework::GetDevice());
    }
    void TearDown() override {
        // Drawing resources go while their device still exists, then the framework, then the
        // folder.
        ReleaseDrawingResources();
        platform::framework::Shutdown();
        m_media.reset();
    }
    static const MediaFolder& Media() { return *Instance()->m_media; }
    static DrawingEnvironment* Instance() {
        // The static registers the environment on the first call and returns the same one
        // afterwards. GoogleTest owns and deletes it, so callers must not; the first call has to
        // come before RUN_ALL_TESTS for SetUp to run.
        static DrawingEnvironment* environment =
            static_cast<DrawingEnvironment*>(::testing::AddGlobalTestEnvironment(new DrawingEnvironment));
        return environment;
    }

private:
    std::unique_ptr<MediaFolder> m_media;
};

}  // namespace models::testing
