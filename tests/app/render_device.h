// What the tests of the render passes share: the toy's device with the popups' surfaces and
// the car loaded, opened in the staged program folder where the toy finds its media, and
// counts of the pixels of its pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/device_resources.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "platform/framework.h"
#include "shared/camera.h"

inline void OpenRenderDevice() {
    namespace framework = platform::framework;
    std::filesystem::current_path(ZEPHRA_STAGE_DIR);
    framework::SetDeviceCallbacks(OnDeviceCreated, OnDeviceReset, nullptr, OnDeviceDestroyed, nullptr);
    ASSERT_TRUE(Succeeded(framework::Init(false, false, false, false)));
    ASSERT_TRUE(
        Succeeded(framework::CreateDevice(0, true, 200, 200, IsDeviceAcceptable, ModifyDeviceSettings, nullptr)));
    ASSERT_TRUE(Succeeded(CreateOverlaySurfaces(*framework::GetDevice())));
    g_pCarModel = std::make_unique<models::CModel>();
    ASSERT_TRUE(Succeeded(g_pCarModel->Load(ZEPHRA_STAGE_DIR "/zephra_6.X")));
}

inline void CloseRenderDevice() {
    g_pCarModel.reset();
    ReleaseOverlaySurfaces();
    platform::framework::Shutdown();
}

// The picture the car pass left in the car's system-memory surface.
inline std::vector<uint32_t> CarPicture() {
    const platform::Surface& s = *g_carSurfaces.systemSurface;
    return {s.Pixels(), s.Pixels() + size_t(s.Desc().width) * s.Desc().height};
}

// Pixels that are not the see-through white.
inline int CarPixels(const std::vector<uint32_t>& picture) {
    int count = 0;
    for (uint32_t p : picture) count += (p & 0xFFFFFF) != 0xFFFFFF;
    return count;
}

// Pixels whose colour differs by more than `rounding` in some channel.
inline int DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int rounding) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > rounding) {
                ++count;
                break;
            }
    return count;
}

// The car pass the plain way (every container and material in the walk, the whole target
// cleared and read back) into the car's system-memory surface, in the lights of the last pass.
inline void DrawPlainCarPass() {
    platform::Device& device = *platform::framework::GetDevice();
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
