// The registry every dialog draws with: texture slots, font slots and the draw list with
// its renderer, following the device's life.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/draw_list.h"
#include "platform/font.h"
#include "platform/gpu_texture.h"
#include "platform/result.h"
#include "widgets/element.h"

namespace widgets {

class CDialog;

class CWidgetResources {
public:
    CWidgetResources();
    ~CWidgetResources();

    // Device calls, from the device callbacks. Created loads the texture slots; reset
    // makes the renderer; lost drops the renderer and the font atlases; destroyed drops
    // the textures too. The slots themselves (files, faces) stay.
    platform::Result OnDeviceCreated(platform::Device& device);
    platform::Result OnDeviceReset(platform::Device& device);
    void OnDeviceLost();
    void OnDeviceDestroyed();
    bool HasDevice() const { return m_bDeviceCreated; }

    // Device pixels per dialog pixel of the target the dialogs draw into. The dialogs keep
    // their layout in dialog pixels; their pictures are drawn that many times larger: the
    // textures from their double-size files ("x@2x.png") where those exist, the text from
    // fonts rasterised at the larger size.
    void SetPixelScale(float scale);
    float PixelScale() const { return m_fPixelScale; }

    // A texture slot: a picture file found among the media ("UI\x.png" and "UI/x.png"
    // alike), read through the platform's picture readers the first time it is asked for
    // while the device exists, so that start-up reads only what the first picture draws.
    // A missing or broken file leaves the slot empty; it draws nothing.
    void SetTexture(int slot, std::string_view file);
    const platform::GpuTexture* GetTexture(int slot);
    // Texel size of the slot's picture, 512 × 512 while it has none.
    int TextureWidth(int slot);
    int TextureHeight(int slot);

    // A font slot: the font configuration's best match for the face. Opened at once (it
    // needs no device); only its atlas texture follows the device.
    void SetFont(int slot, std::string_view face, int height, int weight);
    // The font of the slot at its height in dialog pixels: what text is laid out with.
    platform::Font* GetFont(int slot) const;
    // The same face rasterised at the pixel scale: what text is drawn with.
    platform::Font* GetDrawnFont(int slot) const;

    void RegisterDialog(CDialog* dialog);
    void UnregisterDialog(CDialog* dialog);
    const std::vector<CDialog*>& Dialogs() const { return m_Dialogs; }

    // The dialogs a window shows one at a time, by index: the panel popup shows and feeds
    // the one its input index selects. Null where none is set or the index is outside.
    void SetDialogSlot(int index, CDialog* dialog);
    CDialog* DialogSlot(int index) const;

    platform::DrawList& DrawList() { return m_DrawList; }
    // Draws the list into the open scene of the device and empties it; returns the draw
    // calls made (0 without a device or scene). With scissors, it is drawn under each in
    // turn (they are in window pixels and should not overlap); the last one stays set.
    int RenderDrawList(std::span<const Rect> scissors = {});

private:
    struct TextureSlot {
        std::string file;
        bool read = false;  // the file was read for this device
        std::shared_ptr<platform::GpuTexture> texture;
        int width = 512, height = 512;  // in dialog pixels: a double-size file's halved
    };
    struct FontSlot {
        std::string face;
        int height = 0, weight = 0;
        std::unique_ptr<platform::Font> font;
        std::unique_ptr<platform::Font> drawn;  // at the pixel scale; null at 1
    };
    void OpenDrawnFont(FontSlot& slot) const;
    // The slot with its picture read, if the device exists; null past the last slot.
    TextureSlot* Read(int slot);
    void Forget(TextureSlot& slot);

    std::vector<TextureSlot> m_Textures;
    std::vector<FontSlot> m_Fonts;
    std::vector<CDialog*> m_Dialogs;
    std::vector<CDialog*> m_DialogSlots;
    platform::Device* m_pDevice = nullptr;
    bool m_bDeviceCreated = false;
    float m_fPixelScale = 1.0f;
    platform::DrawList m_DrawList;
    std::unique_ptr<platform::DrawListRenderer> m_pRenderer;
};

}  // namespace widgets

// The one registry of the program's dialogs.
inline widgets::CWidgetResources g_WidgetResources;
