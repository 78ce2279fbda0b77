// The toy with a test dialog in its panel popup, for the end-to-end test: the dashboard's
// background, a latched park button, a slider and an edit box. Events and, at the end,
// the slider's value and the edit box's text are printed to the standard output.
#include <cstdio>
#include <string>

#include "app/zephra.h"
#include "platform/framework.h"
#include "widgets/dialog.h"
#include "widgets/widget_resources.h"

namespace {

constexpr int EDIT_ID = 751;

void PrintEvent(unsigned event, int id, widgets::CControl*, void*) {
    std::printf("event 0x%x id %d\n", event, id);
    std::fflush(stdout);
}

std::string Utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        const char32_t code = char32_t(c);
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

}  // namespace

int main() {
    widgets::CDialog dialog;
    dialog.Init(&g_WidgetResources);
    dialog.SetCallback(PrintEvent);
    // A control that cannot be added ends the toy at once with 1.
    widgets::CImageControl* background = nullptr;
    if (Failed(dialog.AddImage(widgets::PANEL_BACKGROUND_ID, 0, 0, 384, 256, &background))) return 1;
    background->GetElement(0)->rcTexture = {128, 256, 512, 512};
    widgets::CTwoStateButton* park = nullptr;
    if (Failed(dialog.AddTwoStateButton(771, L"", 31, 69, 105, 23, false, false, 0, false, &park))) return 1;
    park->m_bLatch = 1;
    park->GetElement(0)->rcTexture = {158, 325, 263, 348};
    park->GetElement(1)->rcTexture = {128, 118, 233, 141};
    widgets::CSlider* volume = nullptr;
    if (Failed(dialog.AddSlider(107, 100, 175, 182, 12, 0, 100, 50, false, &volume))) return 1;
    volume->GetElement(0)->rcTexture = {483, 137, 497, 151};
    volume->GetElement(1)->rcTexture = {481, 156, 499, 168};
    volume->UpdateRects();
    widgets::CEditBox* edit = nullptr;
    if (Failed(dialog.AddEditBox(EDIT_ID, L"", 45, 200, 141, 19, false, &edit))) return 1;
    edit->SetTextColor(0xFF050505);
    g_WidgetResources.SetDialogSlot(4, &dialog);

    const int exitCode = RunZephra();
    std::printf("value: %d\ntext: %s\n", volume->GetValue(), Utf8(edit->GetText()).c_str());
    std::fflush(stdout);
    g_WidgetResources.SetDialogSlot(4, nullptr);
    platform::framework::Shutdown();
    return exitCode;
}
