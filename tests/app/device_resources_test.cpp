// The device resources on a real GL device: the eight overlay surfaces, the states set on
// reset, and what one frame's render passes leave in the popups' pictures.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "app/device_resources.h"
#include "app/frame_step.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "platform/framework.h"
#include "shared/camera.h"
#include "shared/shell_state.h"

namespace {

namespace framework = platform::framework;

// Checks the overlay surfaces, the device states and RenderFrame, mostly by reading the pixels of
// the system-memory surfaces. The tests that need no model use DeviceResourcesTest, and
// WithCarTest adds a loaded car on top of it. Several tests fill the pictures with the marker
// 0x123456 before a frame, so a picture that still holds it was not copied in that frame. Colours
// are compared without their top byte, so alpha plays no part.
bool AllPixels(const platform::Surface& surface, uint32_t rgb) {
    const uint32_t* pixels = surface.Pixels();
    const size_t count = size_t(surface.Desc().width) * surface.Desc().height;
    return std::all_of(pixels, pixels + count, [rgb](uint32_t p) { return (p & 0xFFFFFF) == rgb; });
}

// gtest runs SetUpTestSuite once per suite, so this fixture and WithCarTest each make their own
// device. Tests within a suite share it, with whatever states and pictures the test before left.
class DeviceResourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Registered before CreateDevice, so that the reset callback is in place when the device
        // is made.
        framework::SetDeviceCallbacks(nullptr, OnDeviceReset, nullptr, nullptr, nullptr);
        ASSERT_TRUE(Succeeded(framework::Init(false, false, false, false)));
        ASSERT_TRUE(Succeeded(framework::CreateDevice(0, true, 200, 200, IsDeviceAcceptable, ModifyDeviceSettings,
                                                      nullptr)));
        ASSERT_TRUE(Succeeded(CreateOverlaySurfaces(*framework::GetDevice())));
    }
    static void TearDownTestSuite() {
        ReleaseOverlaySurfaces();
        framework::Shutdown();
    }
    // Initialised anew for each test object, which gtest constructs after SetUpTestSuite has
    // created the device.
    platform::Device& device = *framework::GetDevice();
};

TEST_F(DeviceResourcesTest, OverlaySurfacesHaveThePopupSizesAndStartWhite) {
    struct Case {
        OverlaySurfaces* set;
        int width, height;
    };
    for (Case c : {Case{&g_carSurfaces, 384, 384}, Case{&g_panelSurfaces, 384, 256}}) {
        ASSERT_TRUE(c.set->texture && c.set->surface && c.set->renderToSurface && c.set->systemSurface);
        // The same surface object, not a copy, so what is drawn into the surface is in the texture
        // too.
        EXPECT_EQ(c.set->surface, c.set->texture->SurfaceLevel0());
        EXPECT_EQ(c.set->surface->Desc().width, c.width);
        EXPECT_EQ(c.set->surface->Desc().height, c.height);
        EXPECT_EQ(c.set->systemSurface->Desc().pool, platform::Pool::SystemMemory);
        EXPECT_TRUE(AllPixels(*c.set->systemSurface, 0xFFFFFF));
    }
}

TEST_F(DeviceResourcesTest, ResetSetsTheFixedPipelineStates) {
    using platform::RenderState;
    EXPECT_EQ(device.GetRenderState(RenderState::Lighting), 1u);
    EXPECT_EQ(device.GetRenderState(RenderState::Specular), 0u);
    EXPECT_EQ(device.GetRenderState(RenderState::CullMode), uint32_t(platform::CULL_COUNTERCLOCKWISE));
    EXPECT_EQ(device.GetRenderState(RenderState::Ambient), 0x99999999u);
    using platform::TextureStageState;
    EXPECT_EQ(device.GetTextureStageState(0, TextureStageState::AlphaArg2), uint32_t(platform::TEXARG_DIFFUSE));
    EXPECT_EQ(device.GetSamplerState(0, platform::SamplerState::MinFilter), uint32_t(platform::FILTER_LINEAR));
}

TEST_F(DeviceResourcesTest, ReadBackKeepsTheTopRowFirst) {
    OverlaySurfaces& set = g_panelSurfaces;
    ASSERT_TRUE(Succeeded(set.renderToSurface->BeginScene(*set.surface)));
    ASSERT_TRUE(Succeeded(device.Clear(platform::CLEAR_TARGET, 0x00FFFFFF, 1.0f, 0)));
    // Paint the ten rows at the top of the picture, which GL counts from the bottom.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box starts at y = 246 and covers GL rows 246 to 255, which should come back as
    // rows 0 to 9.
    glScissor(0, 256 - 10, 384, 10);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(Succeeded(set.renderToSurface->EndScene()));
    ASSERT_TRUE(Succeeded(device.GetRenderTargetData(*set.surface, *set.systemSurface)));
    const uint32_t* pixels = set.systemSurface->Pixels();
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    // Index 9 * 384 + 383 = 3839 is the last pixel of the tenth row and 3840 the first of the
    // eleventh, so these checks pin the edge of the band. An upside-down copy would have its red
    // in rows 246 to 255.
    EXPECT_EQ(pixels[9 * 384 + 383] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[10 * 384] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pixels[255 * 384] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(DeviceResourcesTest, WithoutACarTheRenderStopsAfterClearingTheCarTarget) {
    std::fill_n(g_carSurfaces.systemSurface->Pixels(), 384 * 384, 0x123456u);
    std::fill_n(g_panelSurfaces.systemSurface->Pixels(), 384 * 256, 0x123456u);
    // No car model is loaded in this suite, so the frame ends early and both markers have to
    // survive.
    RenderFrame();
    EXPECT_TRUE(AllPixels(*g_carSurfaces.systemSurface, 0x123456));
    EXPECT_TRUE(AllPixels(*g_panelSurfaces.systemSurface, 0x123456));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(device.IsLightEnabled(i)) << i;
    const platform::Light& light = device.GetLight(1);
    // About -0.816: a y of -1 divided by the vector's length, so the direction is expected
    // normalised.
    EXPECT_NEAR(light.direction.y, -1.0 / std::sqrt(1.5), 1e-6);
    EXPECT_FLOAT_EQ(light.diffuse.r, 1.25f);
    EXPECT_FLOAT_EQ(light.range, 5000.0f);
}

class WithCarTest : public DeviceResourcesTest {
protected:
    void SetUp() override {
        g_pCarModel = std::make_unique<models::CModel>();
        ASSERT_TRUE(Succeeded(g_pCarModel->Load(ZEPHRA_STAGE_DIR "/zephra_6.X")));
        // Makes the next frame draw both passes, even if an earlier test has already drawn the
        // same inputs.
        ResetRenderPasses();
        std::fill_n(g_carSurfaces.systemSurface->Pixels(), 384 * 384, 0x123456u);
        std::fill_n(g_panelSurfaces.systemSurface->Pixels(), 384 * 256, 0x123456u);
    }
    void TearDown() override {
        g_pCarModel.reset();
        // The flag is global and some tests clear it. TearDown also runs after a failed assertion,
        // so the next test finds the panel shown.
        g_bShowPanel = 1;
    }
};

TEST_F(WithCarTest, BothPicturesAreRenderedAndAHiddenPanelIsOnlyCleared) {
    g_bShowPanel = 0;
    RenderFrame();
    const platform::Surface& car = *g_carSurfaces.systemSurface;
    // Counting the marker pixels is stricter than a negated AllPixels, which would accept a
    // picture that was only partly copied.
    EXPECT_EQ(std::count_if(car.Pixels(), car.Pixels() + 384 * 384,
                            [](uint32_t p) { return (p & 0xFFFFFF) == 0x123456; }),
              0);
    // White instead of the marker shows that the hidden panel was still cleared and copied.
    EXPECT_TRUE(AllPixels(*g_panelSurfaces.systemSurface, 0xFFFFFF));
}

TEST_F(WithCarTest, ARequestedTrackballResetSkipsExactlyOneFrame) {
    g_bResetTrackball = 1;
    RenderFrame();
    EXPECT_TRUE(AllPixels(*g_carSurfaces.systemSurface, 0x123456));
    RenderFrame();
    // Read only after the second frame, so the test leaves open which of the two frames clears the
    // request.
    EXPECT_EQ(g_bResetTrackball, 0);
    EXPECT_FALSE(AllPixels(*g_carSurfaces.systemSurface, 0x123456));
}

TEST_F(WithCarTest, OnlyPicturesWhoseInputsChangedAreDrawnAgain) {
    PassesDrawn drawn = RenderFrame();
    EXPECT_TRUE(drawn.car && drawn.panel);
    auto markPictures = [] {
        std::fill_n(g_carSurfaces.systemSurface->Pixels(), 384 * 384, 0x123456u);
        std::fill_n(g_panelSurfaces.systemSurface->Pixels(), 384 * 256, 0x123456u);
    };
    // Overwriting the pictures is not a change of input, so the next frame has to leave the marks
    // alone.
    markPictures();
    drawn = RenderFrame();
    EXPECT_FALSE(drawn.car || drawn.panel);
    EXPECT_TRUE(AllPixels(*g_carSurfaces.systemSurface, 0x123456));
    EXPECT_TRUE(AllPixels(*g_panelSurfaces.systemSurface, 0x123456));

    // Moving the car leaves the attitude ball, and so the panel, as it is.
    models::ModelFrame& root = *g_pCarModel->m_pRoot;
    root.TransformationMatrix.m[3][0] += 0.5f;
    // The combined matrices are derived from each frame's own matrix, so a change to the root has
    // to be passed down before rendering.
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    drawn = RenderFrame();
    EXPECT_TRUE(drawn.car);
    EXPECT_FALSE(drawn.panel);

    // The car has not moved since the last frame, so the panel's pass is the only one with a
    // changed input.
    g_bShowPanel = 0;
    drawn = RenderFrame();
    EXPECT_FALSE(drawn.car);
    EXPECT_TRUE(drawn.panel);
    EXPECT_TRUE(AllPixels(*g_panelSurfaces.systemSurface, 0xFFFFFF));
}

// A read-back that fails leaves the popup its last picture, and the pass is drawn again in
// the next frame though nothing changed since.
TEST_F(WithCarTest, APictureThatWasNotCopiedIsDrawnAgainInTheNextFrame) {
    ASSERT_TRUE(RenderFrame().car);  // the car's buffers are made at its first draw
    ResetRenderPasses();             // the next pass draws and copies the whole picture
    std::fill_n(g_carSurfaces.systemSurface->Pixels(), 384 * 384, 0x123456u);
    // OpenGL keeps the error pending until it is read, so one raised here is still there when
    // RenderFrame copies the picture.
    glEnable(GL_FRONT);  // not a capability: raises the error flag the copy checks
    EXPECT_FALSE(RenderFrame().car);
    EXPECT_TRUE(AllPixels(*g_carSurfaces.systemSurface, 0x123456));
    EXPECT_TRUE(RenderFrame().car);
    EXPECT_FALSE(AllPixels(*g_carSurfaces.systemSurface, 0x123456));
}

TEST(DeviceAcceptance, OldPixelShadersAreAcceptedOnTheFixedPath) {
    platform::DeviceCaps caps;
    caps.pixelShaderMajor = 1;
    caps.pixelShaderMinor = 0;
    g_bUseEffects = 1;
    EXPECT_TRUE(IsDeviceAcceptable(caps, platform::Format::X8R8G8B8, platform::Format::X8R8G8B8, true, nullptr));
    // Acceptance has a side effect: shader version 1.0 passes, but the call switches effects off.
    EXPECT_EQ(g_bUseEffects, 0);
    // Effects are already off at this point, so the refusal comes from the missing blending and
    // applies to the fixed path as well.
    caps.postPixelShaderBlending = false;
    EXPECT_FALSE(IsDeviceAcceptable(caps, platform::Format::X8R8G8B8, platform::Format::X8R8G8B8, true, nullptr));
    // Puts the global back for the tests that follow.
    g_bUseEffects = 1;
}

}  // namespace
