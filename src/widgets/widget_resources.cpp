/*
 * Texture slots are filled lazily: naming a file, changing the scale or creating a device only
 * marks slots unread, and the texture getters load them through Read. Fonts are opened at once,
 * one for layout and, at a scale other than 1, a larger one for drawing. RenderDrawList converts
 * between dialog and device pixels and empties the shared list. Textures need OnDeviceCreated
 * first, and drawing also needs the renderer made by OnDeviceReset.
 */
#include "widgets/widget_resources.h"

#include <algorithm>
#include <cmath>

#include "platform/framework.h"
#include "platform/image.h"
#include "widgets/dialog.h"

namespace widgets {
namespace {

// Slot files are written with either separator; the media search takes '/'.
std::string MediaName(std::string_view file) {
    std::string name(file);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// The double-size picture of a texture file: "UI/x@2x.png" for "UI/x.png".
std::string DoubleSizeName(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name + "@2x" : name.substr(0, dot) + "@2x" + name.substr(dot);
}

// The pointer goes into the vector, so it must not be kept across a call that resizes the slots.
template <class Slots>
auto* SlotAt(Slots& slots, int index) {
    return index >= 0 && size_t(index) < slots.size() ? &slots[size_t(index)] : nullptr;
}

}  // namespace

CWidgetResources::CWidgetResources() = default;
CWidgetResources::~CWidgetResources() = default;

// Keeps the file name, so the next Read can load the picture again.
void CWidgetResources::Forget(TextureSlot& slot) {
    slot.read = false;
    slot.texture.reset();
    slot.width = slot.height = 512;
}

CWidgetResources::TextureSlot* CWidgetResources::Read(int index) {
    TextureSlot* slot = SlotAt(m_Textures, index);
    // Without a device the slot stays unread, and a later call can still load it.
    if (!slot || slot->read || !m_bDeviceCreated) return slot;
    // Set before the attempts, so an empty, missing or broken file is not searched for again on
    // each draw.
    slot->read = true;
    if (slot->file.empty()) return slot;
    // Above the scale of 1 the double-size picture is sharper wherever it is drawn, and
    // the same rectangles in dialog pixels pick the same pictures out of it.
    std::optional<platform::Image> image;
    // Becomes 2 only once the double-size file has been decoded; if it is absent or broken, the
    // plain file is used with divisor 1.
    int divisor = 1;
    if (m_fPixelScale > 1)
        if (const std::optional<std::string> path =
                platform::framework::FindMediaFile(DoubleSizeName(MediaName(slot->file))))
            if ((image = platform::LoadPng(*path))) divisor = 2;
    if (!image)
        if (const std::optional<std::string> path = platform::framework::FindMediaFile(MediaName(slot->file)))
            image = platform::LoadPng(*path);
    if (!image) return slot;
    slot->texture = platform::CreateFlatTexture(*image);
    // Read mid-frame, the texture may fail on an error left by an earlier call: the next
    // ask tries again, where a missing or broken file stays empty.
    slot->read = slot->texture != nullptr;
    if (slot->texture) {
        // The size is reported in dialog pixels: a double-size picture 1024 wide counts as 512, so
        // texture rectangles need no change.
        slot->width = image->width / divisor;
        slot->height = image->height / divisor;
    }
    return slot;
}

// Nothing is read from disk here. Pictures of an earlier device are dropped and load again when
// asked for.
platform::Result CWidgetResources::OnDeviceCreated(platform::Device& device) {
    m_pDevice = &device;
    m_bDeviceCreated = true;
    for (TextureSlot& slot : m_Textures) Forget(slot);
    return platform::Result::Ok;
}

platform::Result CWidgetResources::OnDeviceReset(platform::Device& device) {
    m_pDevice = &device;
    m_pRenderer = platform::DrawListRenderer::Create();
    return m_pRenderer ? platform::Result::Ok : platform::Result::Fail;
}

// The font objects survive, so text can still be measured while the device is lost.
void CWidgetResources::OnDeviceLost() {
    m_pRenderer.reset();
    for (FontSlot& slot : m_Fonts) {
        if (slot.font) slot.font->ReleaseTexture();
        if (slot.drawn) slot.drawn->ReleaseTexture();
    }
}

void CWidgetResources::SetPixelScale(float scale) {
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(scale > 0) || scale == m_fPixelScale) return;
    m_fPixelScale = scale;
    // The scale decides which file is read, so the pictures are dropped as well. Reopening the
    // drawn fonts ends the life of pointers got from GetDrawnFont; the layout fonts stay.
    for (TextureSlot& slot : m_Textures) Forget(slot);
    for (FontSlot& slot : m_Fonts) OpenDrawnFont(slot);
}

void CWidgetResources::OpenDrawnFont(FontSlot& slot) const {
    slot.drawn.reset();
    // Height 16 at scale 1.5 opens at 24. If nothing is opened, GetDrawnFont falls back to the
    // layout font.
    if (m_fPixelScale != 1 && slot.font)
        slot.drawn = platform::Font::Open(slot.face, int(std::lround(float(slot.height) * m_fPixelScale)), slot.weight);
}

void CWidgetResources::OnDeviceDestroyed() {
    OnDeviceLost();
    for (TextureSlot& slot : m_Textures) Forget(slot);
    m_pDevice = nullptr;
    m_bDeviceCreated = false;
}

void CWidgetResources::SetTexture(int slot, std::string_view file) {
    if (slot < 0 || slot > 255) return;
    if (size_t(slot) >= m_Textures.size()) m_Textures.resize(size_t(slot) + 1);
    TextureSlot& entry = m_Textures[size_t(slot)];
    // The same file is left alone when it is loaded, not yet tried, or there is no device. After a
    // failed read, naming it again clears the mark and gives it another try.
    if (entry.file == file && (entry.texture || !m_bDeviceCreated || !entry.read)) return;
    entry.file = std::string(file);
    Forget(entry);
}

const platform::GpuTexture* CWidgetResources::GetTexture(int slot) {
    const TextureSlot* entry = Read(slot);
    return entry ? entry->texture.get() : nullptr;
}

// Asking for the size can itself load the picture, since the size is known only after decoding.
int CWidgetResources::TextureWidth(int slot) {
    const TextureSlot* entry = Read(slot);
    return entry ? entry->width : 512;
}

int CWidgetResources::TextureHeight(int slot) {
    const TextureSlot* entry = Read(slot);
    return entry ? entry->height : 512;
}

void CWidgetResources::SetFont(int slot, std::string_view face, int height, int weight) {
    if (slot < 0 || slot > 255) return;
    if (size_t(slot) >= m_Fonts.size()) m_Fonts.resize(size_t(slot) + 1);
    FontSlot& entry = m_Fonts[size_t(slot)];
    // An unchanged request keeps the font objects, so pointers already handed out stay valid; any
    // difference replaces them.
    if (entry.font && entry.face == face && entry.height == height && entry.weight == weight) return;
    entry.face = std::string(face);
    entry.height = height;
    entry.weight = weight;
    entry.font = platform::Font::Open(entry.face, height, weight);
    OpenDrawnFont(entry);
}

platform::Font* CWidgetResources::GetFont(int slot) const {
    const FontSlot* entry = SlotAt(m_Fonts, slot);
    return entry ? entry->font.get() : nullptr;
}

platform::Font* CWidgetResources::GetDrawnFont(int slot) const {
    const FontSlot* entry = SlotAt(m_Fonts, slot);
    return !entry ? nullptr : entry->drawn ? entry->drawn.get() : entry->font.get();
}

void CWidgetResources::RegisterDialog(CDialog* dialog) {
    if (dialog && std::find(m_Dialogs.begin(), m_Dialogs.end(), dialog) == m_Dialogs.end())
        m_Dialogs.push_back(dialog);
}

void CWidgetResources::UnregisterDialog(CDialog* dialog) {
    std::erase(m_Dialogs, dialog);
    // The entry is nulled, not erased, because the other dialogs are found by their index. The
    // cast gives both values the one type std::replace expects.
    std::replace(m_DialogSlots.begin(), m_DialogSlots.end(), dialog, static_cast<CDialog*>(nullptr));
}

void CWidgetResources::SetDialogSlot(int index, CDialog* dialog) {
    if (index < 0 || index > 255) return;
    if (size_t(index) >= m_DialogSlots.size()) m_DialogSlots.resize(size_t(index) + 1, nullptr);
    m_DialogSlots[size_t(index)] = dialog;
}

CDialog* CWidgetResources::DialogSlot(int index) const {
    return index >= 0 && size_t(index) < m_DialogSlots.size() ? m_DialogSlots[size_t(index)] : nullptr;
}

int CWidgetResources::RenderDrawList(std::span<const Rect> scissors) {
    int calls = 0;
    if (m_pRenderer && m_pDevice && m_pDevice->SceneTarget()) {
        // The list is in dialog pixels, the target and its scissor in device pixels.
        const float scale = m_fPixelScale;
        const platform::SurfaceDesc& target = m_pDevice->SceneTarget()->Desc();
        // A target 1920 wide at scale 1.5 is 1280 dialog pixels wide.
        const float width = float(target.width) / scale, height = float(target.height) / scale;
        const auto render = [&] {
            const platform::PixelRect* scissor = m_pDevice->ScissorRect();
            // The renderer works in dialog pixels, so the device's scissor is scaled down for it.
            const platform::PixelRect dialogScissor =
                scissor ? platform::ScaleOut(*scissor, 1.0 / scale) : platform::PixelRect{};
            return m_pRenderer->Render(m_DrawList, width, height, scissor ? &dialogScissor : nullptr);
        };
        // Without a list of scissors, one pass is drawn under whatever scissor the device already
        // has.
        if (scissors.empty()) calls = render();
        for (const Rect& scissor : scissors) {
            const platform::PixelRect rect =
                platform::ScaleOut({scissor.left, scissor.top, scissor.right, scissor.bottom}, scale);
            // Inside the open scene the scissor cannot fail.
            platform::IgnoreResult(m_pDevice->SetScissorRect(&rect));
            calls += render();
        }
    }
    // Emptied even when nothing could be drawn, or the entries would pile up until the next scene.
    m_DrawList.Clear();
    return calls;
}

}  // namespace widgets
