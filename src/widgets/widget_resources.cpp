#include "widgets/widget_resources.h"

#include <algorithm>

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

template <class Slots>
auto* SlotAt(Slots& slots, int index) {
    return index >= 0 && size_t(index) < slots.size() ? &slots[size_t(index)] : nullptr;
}

}  // namespace

CWidgetResources::CWidgetResources() = default;
CWidgetResources::~CWidgetResources() = default;

void CWidgetResources::Forget(TextureSlot& slot) {
    slot.read = false;
    slot.texture.reset();
    slot.width = slot.height = 512;
}

CWidgetResources::TextureSlot* CWidgetResources::Read(int index) {
    TextureSlot* slot = SlotAt(m_Textures, index);
    if (!slot || slot->read || !m_bDeviceCreated) return slot;
    slot->read = true;
    if (slot->file.empty()) return slot;
    const std::optional<std::string> path = platform::framework::FindMediaFile(MediaName(slot->file));
    if (!path) return slot;
    std::optional<platform::Image> image = platform::LoadPng(*path);
    if (!image) return slot;
    slot->texture = platform::CreateFlatTexture(*image);
    // Read mid-frame, the texture may fail on an error left by an earlier call: the next
    // ask tries again, where a missing or broken file stays empty.
    slot->read = slot->texture != nullptr;
    if (slot->texture) {
        slot->width = image->width;
        slot->height = image->height;
    }
    return slot;
}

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

void CWidgetResources::OnDeviceLost() {
    m_pRenderer.reset();
    for (FontSlot& slot : m_Fonts)
        if (slot.font) slot.font->ReleaseTexture();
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
    if (entry.file == file && (entry.texture || !m_bDeviceCreated || !entry.read)) return;
    entry.file = std::string(file);
    Forget(entry);
}

const platform::GpuTexture* CWidgetResources::GetTexture(int slot) {
    const TextureSlot* entry = Read(slot);
    return entry ? entry->texture.get() : nullptr;
}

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
    if (entry.font && entry.face == face && entry.height == height && entry.weight == weight) return;
    entry.face = std::string(face);
    entry.height = height;
    entry.weight = weight;
    entry.font = platform::Font::Open(entry.face, height, weight);
}

platform::Font* CWidgetResources::GetFont(int slot) const {
    const FontSlot* entry = SlotAt(m_Fonts, slot);
    return entry ? entry->font.get() : nullptr;
}

void CWidgetResources::RegisterDialog(CDialog* dialog) {
    if (dialog && std::find(m_Dialogs.begin(), m_Dialogs.end(), dialog) == m_Dialogs.end())
        m_Dialogs.push_back(dialog);
}

void CWidgetResources::UnregisterDialog(CDialog* dialog) {
    std::erase(m_Dialogs, dialog);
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
        const platform::SurfaceDesc& target = m_pDevice->SceneTarget()->Desc();
        if (scissors.empty())
            calls = m_pRenderer->Render(m_DrawList, target.width, target.height, m_pDevice->ScissorRect());
        for (const Rect& scissor : scissors) {
            const platform::PixelRect rect{scissor.left, scissor.top, scissor.right, scissor.bottom};
            // Inside the open scene the scissor cannot fail.
            platform::IgnoreResult(m_pDevice->SetScissorRect(&rect));
            calls += m_pRenderer->Render(m_DrawList, target.width, target.height, m_pDevice->ScissorRect());
        }
    }
    m_DrawList.Clear();
    return calls;
}

}  // namespace widgets
