// A real device under the test display with the kit's device calls, the skin found in the
// repository's assets, and a panel-sized picture taken as the panel pass takes it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/device.h"
#include "platform/framework.h"
#include "platform/image.h"
#include "widgets/dialog.h"
#include "widgets/widget_resources.h"

namespace widgets::testing {

inline constexpr int PANEL_WIDTH = 384, PANEL_HEIGHT = 256;

class WidgetDevice : public ::testing::Environment {
public:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets");
        platform::framework::SetDeviceCallbacks(
            [](platform::Device& device, void*) { return g_WidgetResources.OnDeviceCreated(device); },
            [](platform::Device& device, void*) { return g_WidgetResources.OnDeviceReset(device); },
            [](void*) { g_WidgetResources.OnDeviceLost(); }, [](void*) { g_WidgetResources.OnDeviceDestroyed(); },
            nullptr);
        ASSERT_TRUE(Succeeded(platform::framework::Init(false, false, false, false)));
        ASSERT_TRUE(Succeeded(platform::framework::CreateDevice(
            0, true, 200, 200, [](const platform::DeviceCaps&, platform::Format, platform::Format, bool, void*) { return true; },
            [](platform::framework::DeviceSettings&, const platform::DeviceCaps&, void*) { return true; }, nullptr)));
    }
    void TearDown() override {
        platform::framework::Shutdown();
        std::filesystem::current_path(m_previous);
    }

private:
    std::filesystem::path m_previous;
};

// The panel's render target and its copy in system memory.
class PanelPicture {
public:
    PanelPicture() : m_device(*platform::framework::GetDevice()) {
        EXPECT_TRUE(Succeeded(m_device.CreateTexture(PANEL_WIDTH, PANEL_HEIGHT, 1, platform::Usage::RenderTarget,
                                                     platform::Format::X8R8G8B8, m_texture)));
        EXPECT_TRUE(Succeeded(m_device.CreateRenderToSurface(PANEL_WIDTH, PANEL_HEIGHT, platform::Format::X8R8G8B8, true,
                                                             platform::Format::D16, m_renderToSurface)));
        EXPECT_TRUE(Succeeded(m_device.CreateOffscreenPlainSurface(PANEL_WIDTH, PANEL_HEIGHT, platform::Format::X8R8G8B8,
                                                                   platform::Pool::SystemMemory, m_system)));
    }

    // Opens the scene cleared to white, as the panel pass does; returns the draw calls.
    template <class Draw>
    int Take(Draw draw) {
        EXPECT_TRUE(Succeeded(m_renderToSurface->BeginScene(*m_texture->SurfaceLevel0())));
        EXPECT_TRUE(Succeeded(m_device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0)));
        const int calls = draw();
        EXPECT_TRUE(Succeeded(m_renderToSurface->EndScene()));
        EXPECT_TRUE(Succeeded(m_device.GetRenderTargetData(*m_texture->SurfaceLevel0(), *m_system)));
        return calls;
    }

    // Draws only the area again over the last picture, as the panel pass does when only
    // a gauge moved.
    template <class Draw>
    void Redo(const platform::PixelRect& area, Draw draw) {
        EXPECT_TRUE(Succeeded(m_renderToSurface->BeginScene(*m_texture->SurfaceLevel0())));
        EXPECT_TRUE(Succeeded(m_device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0, &area)));
        EXPECT_TRUE(Succeeded(m_device.SetScissorRect(&area)));
        draw();
        EXPECT_TRUE(Succeeded(m_renderToSurface->EndScene(&area)));
        EXPECT_TRUE(Succeeded(m_device.GetRenderTargetData(*m_texture->SurfaceLevel0(), *m_system, &area)));
    }

    uint32_t At(int x, int y) const { return m_system->Pixels()[size_t(y) * PANEL_WIDTH + size_t(x)] & 0xFFFFFF; }

private:
    platform::Device& m_device;
    std::unique_ptr<platform::Texture> m_texture;
    std::unique_ptr<platform::RenderToSurface> m_renderToSurface;
    std::unique_ptr<platform::Surface> m_system;
};

// A texel of a committed skin texture as 0xRRGGBB, with its alpha.
struct Texel {
    uint32_t rgb;
    int alpha;
};

inline Texel SkinTexel(const platform::Image& image, int x, int y) {
    const uint8_t* p = image.rgba.data() + (size_t(y) * image.width + size_t(x)) * 4;
    return {uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], p[3]};
}

}  // namespace widgets::testing
