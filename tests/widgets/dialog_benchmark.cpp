// A full dialog drawn every frame into a panel-sized target on the real device: the
// dashboard, twenty buttons, three needles, two counters, a slider, four edit boxes with
// text and a label. The read-back makes each frame wait for the drawing to finish; the
// empty pass beside it is the clear and the read-back alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/framework.h"
#include "widgets/dialog.h"
#include "widgets/widget_resources.h"

namespace {

namespace framework = platform::framework;
using namespace widgets;

// The texture is drawn into, the second member opens and closes scenes on it, and the
// system-memory surface receives the copy. All three are 384 by 256 in X8R8G8B8, and the copy back
// needs the two surfaces to agree in size and format, so change them together.
struct Target {
    std::unique_ptr<platform::Texture> texture;
    std::unique_ptr<platform::RenderToSurface> renderToSurface;
    std::unique_ptr<platform::Surface> system;
};

// The static's initialiser runs once per process, so the benchmarks share one device and target. A
// failure is kept as well: later calls return the same null without trying again. The static owns
// the target, so callers must not delete the pointer.
Target* StartDevice() {
    static std::unique_ptr<Target> target = []() -> std::unique_ptr<Target> {
        framework::SetDeviceCallbacks(
            [](platform::Device& device, void*) { return g_WidgetResources.OnDeviceCreated(device); },
            [](platform::Device& device, void*) { return g_WidgetResources.OnDeviceReset(device); },
            [](void*) { g_WidgetResources.OnDeviceLost(); }, [](void*) { g_WidgetResources.OnDeviceDestroyed(); },
            nullptr);
        if (Failed(framework::Init(false, false, false, false))) return nullptr;
        if (Failed(framework::CreateDevice(
                0, true, 200, 200, [](const platform::DeviceCaps&, platform::Format, platform::Format, bool, void*) { return true; },
                [](framework::DeviceSettings&, const platform::DeviceCaps&, void*) { return true; }, nullptr)))
            return nullptr;
        platform::Device& device = *framework::GetDevice();
        // The target stays local until its three members exist, so an early return releases
        // whatever was already made.
        auto made = std::make_unique<Target>();
        if (Failed(device.CreateTexture(384, 256, 1, platform::Usage::RenderTarget, platform::Format::X8R8G8B8,
                                        made->texture)) ||
            Failed(device.CreateRenderToSurface(384, 256, platform::Format::X8R8G8B8, true, platform::Format::D16,
                                                made->renderToSurface)) ||
            Failed(device.CreateOffscreenPlainSurface(384, 256, platform::Format::X8R8G8B8, platform::Pool::SystemMemory,
                                                      made->system)))
            return nullptr;
        return made;
    }();
    return target.get();
}

// Constant readings give each frame the same figures to draw. The ids must match those BuildDialog
// gives its gauges; an id without a case gets a value-initialised reading.
GaugeReading Reading(int id, void*) {
    switch (id) {
    case 741: return {GaugeFigure::Needle, 0.2345f};
    case 742: return {GaugeFigure::Needle, 0.345f};
    case 745: return {GaugeFigure::Needle, -0.125f};
    case 747: return {GaugeFigure::Counter3, 0, 87, 271, 82};
    case 771: return {GaugeFigure::Counter5, 0, 1234, 55, 192};
    default: return {};
    }
}

// False when a control could not be added.
bool BuildDialog(CDialog& dialog) {
    dialog.Init(&g_WidgetResources);
    dialog.SetGaugeCallback(Reading);
    CImageControl* background = nullptr;
    if (Failed(dialog.AddImage(PANEL_BACKGROUND_ID, 0, 0, 384, 256, &background))) return false;
    // Rectangles are left, top, right, bottom. This one is 384 by 256 texels, the size of the
    // control, so one texel covers one pixel.
    background->GetElement(0)->rcTexture = {128, 256, 512, 512};
    for (int i = 0; i < 20; ++i) {
        CTwoStateButton* button = nullptr;
        // Five columns and four rows: i = 7 is column 2, row 1, at (160, 70). The last button, i =
        // 19, starts at (300, 130) and ends at (360, 154), inside the panel. Ids 800 to 819 stay
        // clear of the other controls' ids.
        if (Failed(dialog.AddTwoStateButton(800 + i, L"", 20 + (i % 5) * 70, 40 + (i / 5) * 30, 60, 24, false, i % 3 == 0, 0,
                                 false, &button))) return false;
        button->GetElement(0)->rcTexture = {158, 325, 263, 348};
        button->GetElement(1)->rcTexture = {128, 118, 233, 141};
    }
    // Each id here needs a needle case in Reading. Widths and heights are whole numbers, so the
    // casts to int below lose nothing.
    const struct {
        int id;
        float w, h, cx, cy, pivot, scale;
        Rect texels;
    } needles[] = {{741, 7, 46, 75, 177, 0.2f, 0.75f, {94, 108, 109, 197}},
                   {742, 5, 46, 75, 177, 0.2f, 0.95f, {94, 108, 109, 197}},
                   {745, 7, 100, 317, 177, 0.5f, 0.72f, {110, 100, 125, 200}}};
    for (const auto& needle : needles) {
        CGauge* gauge = nullptr;
        if (Failed(dialog.AddGauge(needle.id, 0, 0, int(needle.w), int(needle.h), needle.cx, needle.cy, needle.pivot,
                        needle.scale, &gauge))) return false;
        gauge->GetElement(0)->rcTexture = needle.texels;
    }
    if (Failed(dialog.AddGauge(747, 0, 0, 0, 0, 0, 0, 0, 1))) return false;
    if (Failed(dialog.AddGauge(771, 0, 0, 0, 0, 0, 0, 0, 1))) return false;
    CSlider* slider = nullptr;
    if (Failed(dialog.AddSlider(107, 100, 175, 182, 12, 0, 100, 50, false, &slider))) return false;
    slider->GetElement(0)->rcTexture = {483, 137, 497, 151};
    slider->GetElement(1)->rcTexture = {481, 156, 499, 168};
    slider->UpdateRects();
    const wchar_t* texts[] = {L"Ada Lovelace", L"ada@example.org", L"Charles Babbage", L"charles@example.org"};
    for (int i = 0; i < 4; ++i) {
        CEditBox* edit = nullptr;
        // Two by two boxes with ids 751, 754, 757 and 760. The last starts at (200, 224) and ends
        // at (341, 243), still inside the 256-high panel.
        if (Failed(dialog.AddEditBox(751 + 3 * i, texts[i], 45 + (i % 2) * 155, 200 + (i / 2) * 24, 141, 19, false, &edit))) return false;
        edit->SetTextColor(0xFF050505);
    }
    return Succeeded(dialog.AddStatic(8, L"DATA GOES HERE", 10, 10, 200, 20));
}

// Both variants build the dialog and differ only in the OnRender call, so subtracting the empty
// time from the full one leaves the cost of drawing the dialog.
template <bool WITH_DIALOG>
void BM_PanelPass(benchmark::State& state) {
    Target* target = StartDevice();
    if (!target) return state.SkipWithError("no display or device");
    platform::Device& device = *framework::GetDevice();
    CDialog dialog;
    if (!BuildDialog(dialog)) return state.SkipWithError("the dialog could not be built");
    DialogContext context;
    int calls = 0;
    for (auto _ : state) {
        // The scene is opened first because Clear acts on the current render target. A failure has
        // to leave the loop at once after SkipWithError, hence the return.
        if (Failed(target->renderToSurface->BeginScene(*target->texture->SurfaceLevel0())) ||
            Failed(device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0)))
            return state.SkipWithError("the scene did not open");
        // A fixed step of a sixtieth of a second keeps the elapsed time passed in independent of
        // how fast the loop runs.
        if (WITH_DIALOG) calls = dialog.OnRender(1.0f / 60.0f, context);
        // The scene must be closed before its surface is copied; the short-circuit keeps that
        // order and skips the copy if closing fails.
        if (Failed(target->renderToSurface->EndScene()) ||
            Failed(device.GetRenderTargetData(*target->texture->SurfaceLevel0(), *target->system)))
            return state.SkipWithError("the picture was not read back");
    }
    // Each frame overwrites the count, so this is the last frame's number and not a sum. The empty
    // pass reports 0.
    state.counters["draw_calls"] = calls;
}
BENCHMARK_TEMPLATE(BM_PanelPass, false)->Name("BM_PanelPassEmpty")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PanelPass, true)->Name("BM_PanelPassFullDialog")->Unit(benchmark::kMicrosecond);

// Recording alone, without the device's work.
void BM_RecordFullDialog(benchmark::State& state) {
    if (!StartDevice()) return state.SkipWithError("no display or device");
    CDialog dialog;
    if (!BuildDialog(dialog)) return state.SkipWithError("the dialog could not be built");
    DialogContext context;
    platform::DrawList list;
    for (auto _ : state) {
        // Without this the list would grow with each iteration, and the quad count below would
        // cover the whole run and not one frame.
        list.Clear();
        dialog.Record(list, 1.0f / 60.0f, context);
        // Keeps the compiler from treating the recorded vertices as unused and dropping the work.
        benchmark::DoNotOptimize(list.Vertices().data());
    }
    // A quad is two triangles of three vertices, so 600 vertices count as 100 quads.
    state.counters["quads"] = double(list.Vertices().size() / 6);
}
BENCHMARK(BM_RecordFullDialog)->Unit(benchmark::kMicrosecond);

}  // namespace
