// The picture check: the car as the frame render draws it now matches the car drawn the
// plain way (every container and material in the walk, the whole target cleared and read
// back) at the start-up view, so the savings cost no looks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/device_resources.h"
#include "app/frame_step.h"
#include "app/turntable_cache.h"
#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "platform/framework.h"
#include "shared/camera.h"
#include "shared/shell_state.h"

namespace {

namespace framework = platform::framework;

class PictureCheck : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // The toy finds its media in its working folder.
        std::filesystem::current_path(ZEPHRA_STAGE_DIR);
        framework::SetDeviceCallbacks(OnDeviceCreated, OnDeviceReset, nullptr, OnDeviceDestroyed, nullptr);
        ASSERT_TRUE(Succeeded(framework::Init(false, false, false, false)));
        ASSERT_TRUE(Succeeded(framework::CreateDevice(0, true, 200, 200, IsDeviceAcceptable, ModifyDeviceSettings,
                                                      nullptr)));
        ASSERT_TRUE(Succeeded(CreateOverlaySurfaces(*framework::GetDevice())));
        g_pCarModel = std::make_unique<models::CModel>();
        ASSERT_TRUE(Succeeded(g_pCarModel->Load(ZEPHRA_STAGE_DIR "/zephra_6.X")));
        AimCamera();
        UpdateCarAndCamera(1.0f / 60, FrameInput{});
    }
    static void TearDownTestSuite() {
        g_pCarModel.reset();
        ReleaseOverlaySurfaces();
        framework::Shutdown();
    }

    // The car pass the plain way, into the car's system-memory surface.
public:
    static void DrawPlainCarPass() {
        platform::Device& device = *framework::GetDevice();
        ASSERT_TRUE(Succeeded(g_carSurfaces.renderToSurface->BeginScene(*g_carSurfaces.surface)));
        ASSERT_TRUE(Succeeded(device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0)));
        const models::DrawView view = models::MakeDrawView(g_mView, g_mCarProjection);
        const platform::Matrix& M = g_pCarModel->m_pRoot->TransformationMatrix;
        ASSERT_TRUE(Succeeded(g_pDefaultEffect->SetVector("g_vLight", {0, 0, 0, 1})));
        ASSERT_TRUE(Succeeded(g_pDefaultEffect->SetMatrix("g_mViewInv", platform::MatrixInverse(g_mView).value())));
        ASSERT_TRUE(Succeeded(g_pDefaultEffect->SetMatrix("g_mWorldView", M * g_mView)));
        ASSERT_TRUE(Succeeded(g_pDefaultEffect->SetMatrix("g_mWorldViewProjection", M * view.viewProjection)));
        models::DrawModel(*g_pCarModel, device, view, models::BodyDrawing::PerContainer);
        ASSERT_TRUE(Succeeded(g_carSurfaces.renderToSurface->EndScene()));
        ASSERT_TRUE(Succeeded(device.GetRenderTargetData(*g_carSurfaces.surface, *g_carSurfaces.systemSurface)));
    }

    static std::vector<uint32_t> CarPicture() {
        const platform::Surface& s = *g_carSurfaces.systemSurface;
        return {s.Pixels(), s.Pixels() + size_t(s.Desc().width) * s.Desc().height};
    }
};

// Pixels whose colour differs by more than a rounding step in some channel.
int DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > 2) {
                ++count;
                break;
            }
    return count;
}

int CarPixels(const std::vector<uint32_t>& picture) {
    int count = 0;
    for (uint32_t p : picture) count += (p & 0xFFFFFF) != 0xFFFFFF;
    return count;
}

// The frame render's picture, then the plain pass's of the same pose.
void ExpectSamePictureAsPlainPass(const char* when) {
    ASSERT_TRUE(RenderFrame().car) << when;
    const std::vector<uint32_t> now = PictureCheck::CarPicture();
    PictureCheck::DrawPlainCarPass();
    const std::vector<uint32_t> plain = PictureCheck::CarPicture();
    ASSERT_GT(CarPixels(plain), 10000) << when;
    EXPECT_LE(DifferingPixels(plain, now), 40) << when << ": of " << CarPixels(plain) << " car pixels";
}

TEST_F(PictureCheck, TheFrameRenderDrawsTheCarAsThePlainPassDoes) {
    ResetRenderPasses();
    // The first render also sets the car pass's lights on the device.
    ExpectSamePictureAsPlainPass("at the start-up view");
    // Turned and moved, the car pass redoes only where the car was and is.
    models::ModelFrame& root = *g_pCarModel->m_pRoot;
    root.TransformationMatrix = platform::MatrixRotationY(0.7f) * root.TransformationMatrix;
    root.TransformationMatrix.m[3][0] += 3;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    ExpectSamePictureAsPlainPass("turned and moved");
    // A part swung out: its faces are placed anew in the batches.
    models::ModelFrame* part = nullptr;
    models::WalkFrames(&root, [&](models::ModelFrame& frame) {
        if (!part && frame.Name == "ZEP_LEFT_DOOR") part = &frame;
    });
    ASSERT_NE(part, nullptr);
    const platform::Matrix closed = part->TransformationMatrix;
    part->TransformationMatrix = platform::MatrixRotationZ(1.2f) * closed;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    ExpectSamePictureAsPlainPass("with a door open");
    part->TransformationMatrix = closed;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
}

TEST_F(PictureCheck, TheTurntableShowsItsKeptPicturesFromTheSecondTurnOn) {
    ResetRenderPasses();
    g_nAppMode = MODE_IDLE;
    g_bAutoSpin = 1;
    g_bFadeIn = 0;
    models::ModelFrame& root = *g_pCarModel->m_pRoot;
    const platform::Matrix start = root.TransformationMatrix;
    // Turns the car to a number of turntable steps.
    auto turnTo = [&](float steps) {
        root.TransformationMatrix = platform::MatrixRotationY(steps * 2 * platform::PI / TURNTABLE_STEPS);
        for (int c = 0; c < 3; ++c) root.TransformationMatrix.m[3][c] = start.m[3][c];
        models::UpdateCombinedMatrices(&root, &g_mWorld);
    };
    turnTo(10);
    ASSERT_TRUE(RenderFrame().car);
    EXPECT_EQ(TurntablePicturesBytes(), 0u) << "the first frame of a setting is not kept";
    turnTo(20.1f);
    ASSERT_TRUE(RenderFrame().car);
    const std::vector<uint32_t> drawn = CarPicture();
    const size_t kept = TurntablePicturesBytes();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 200u * 1024);
    turnTo(20.3f);  // the same step of the turntable
    EXPECT_FALSE(RenderFrame().car);
    turnTo(30);
    ASSERT_TRUE(RenderFrame().car);

    turnTo(19.8f);  // the second turn: the kept picture of the step
    ASSERT_TRUE(RenderFrame().car);
    EXPECT_EQ(CarPicture(), drawn);
    turnTo(20);
    DrawPlainCarPass();
    EXPECT_LE(DifferingPixels(CarPicture(), drawn), 40);

    // A part that moves drops the pictures.
    ResetRenderPasses();
    RenderFrame();
    turnTo(21);
    RenderFrame();
    EXPECT_GT(TurntablePicturesBytes(), 0u);
    models::ModelFrame& part = *root.pFrameFirstChild;
    part.TransformationMatrix.m[3][1] += 0.5f;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    RenderFrame();
    EXPECT_EQ(TurntablePicturesBytes(), 0u);
    part.TransformationMatrix.m[3][1] -= 0.5f;
    root.TransformationMatrix = start;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    g_bFadeIn = 1;
}

}  // namespace
