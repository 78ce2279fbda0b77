// The picture check: the car as the frame render draws it now matches the car drawn the
// plain way (every container and material in the walk, the whole target cleared and read
// back) at the start-up view, so the savings cost no looks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/device_resources.h"
#include "app/frame_step.h"
#include "app/shell_state.h"
#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "platform/framework.h"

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
        g_pCarModel = new models::CModel();
        ASSERT_TRUE(Succeeded(g_pCarModel->Load(ZEPHRA_STAGE_DIR "/zephra_6.X")));
        AimCamera();
        UpdateCarAndCamera();
    }
    static void TearDownTestSuite() {
        DestroyModel(g_pCarModel);
        ReleaseOverlaySurfaces();
        framework::Shutdown();
    }

    // The car pass the plain way, into the car's system-memory surface.
public:
    static void DrawPlainCarPass() {
        platform::Device& device = *framework::GetDevice();
        ASSERT_TRUE(Succeeded(g_carSurfaces.renderToSurface->BeginScene(*g_carSurfaces.surface)));
        device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0);
        g_mViewProjection = g_mView * g_mCarProjection;
        const platform::Matrix& M = g_pCarModel->m_pRoot->TransformationMatrix;
        g_pDefaultEffect->SetVector("g_vLight", {0, 0, 0, 1});
        g_pDefaultEffect->SetMatrix("g_mViewInv", platform::MatrixInverse(g_mView).value());
        g_pDefaultEffect->SetMatrix("g_mWorldView", M * g_mView);
        g_pDefaultEffect->SetMatrix("g_mWorldViewProjection", M * g_mViewProjection);
        models::DrawModel(*g_pCarModel, device, models::BodyDrawing::PerContainer);
        g_carSurfaces.renderToSurface->EndScene();
        device.GetRenderTargetData(*g_carSurfaces.surface, *g_carSurfaces.systemSurface);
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
}

}  // namespace
