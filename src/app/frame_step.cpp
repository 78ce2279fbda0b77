#include "app/frame_step.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "animation/animation_system.h"
#include "animation/editor.h"
#include "app/car_detail.h"
#include "app/car_outline.h"
#include "app/device_resources.h"
#include "app/horizon.h"
#include "app/panel_dialog.h"
#include "app/pass_inputs.h"
#include "app/screenshot.h"
#include "app/turntable_cache.h"
#include "flight/flight_controller.h"
#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "panel/gauges.h"
#include "panel/panel_dialogs.h"
#include "panel/panel_events.h"
#include "panel/strips.h"
#include "platform/framework.h"
#include "platform/monitors.h"
#include "platform/shell_open.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/desktop.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/widget_state.h"
#include "sound/sound_effects.h"
#include "widgets/widget_resources.h"

namespace {

struct FrameClock {
    bool started = false;
    double lastTime = 0;
    float accumulator = 0;
    int quietFrames = 0;  // frames in a row that changed nothing and left nothing to change
};

// After half a second of frames that changed nothing, the frames come ten times a second:
// each still takes the real time since the last, which a tenth of a second never exceeds,
// so the world keeps its pace, and any message brings the full rate back at once.
constexpr int QUIET_FRAMES_BEFORE_RESTING = 30;
constexpr float RESTING_FRAME_SECONDS = 0.1f;

FrameClock g_frameClock;
int g_nResetCountdown = 2;
platform::Quaternion g_qHorizon{0, 0, 0, 0};  // the ball's attitude, turned towards the car's
// The ball's local matrix now. Its model keeps the attitude its picture was drawn with
// until the picture is due again, so that a pass redoing part of the ball matches the rest.
platform::Matrix g_mBallAttitude;
// Where the panel's picture shows the ball; none until it is drawn into a whole picture.
std::optional<platform::PixelRect> g_ballShownArea;
// The ball and the gauges are brought up to date at most twenty times a second, as often
// as an eye follows a turning needle, and whenever anything else of the panel is redrawn.
constexpr float INSTRUMENT_SECONDS = 1.0f / 20;
float g_fInstrumentsAge = 0;  // seconds since they were last brought up to date
// A frame with a new car picture (the turntable's step, the flying car) takes them along
// from this age on, so that the desktop gets both pictures at once rather than one after
// the other: a compositing manager then composites once.
constexpr float INSTRUMENT_SECONDS_WITH_CAR = 0.6f * INSTRUMENT_SECONDS;
PassRecord g_carPass, g_panelPass;
// Where the car lies in its render target and in the picture its popup shows (which the
// turntable's kept pictures may have written): outside them both are white. None: anywhere.
std::optional<platform::PixelRect> g_carTargetArea, g_carShownArea;
TurntableCache g_turntable;
PassInputs g_lastCarSetting;
// The car as the picture in its render target and popup shows it: what it was seen
// through and the combined matrix of each frame in walk order, so that a frame in which
// only parts moved draws only where they were and are. Empty places: not known.
struct CarDrawn {
    PassInputs view;
    std::vector<platform::Matrix> places;
};
CarDrawn g_carDrawn;
// The car without its moving parts as g_carStillSurfaces holds it: what it was seen
// through, each frame's place then, and the frames it leaves out. Empty places: nothing.
struct CarStill {
    PassInputs view;
    std::vector<platform::Matrix> places;
    std::vector<const models::ModelFrame*> moving;
};
CarStill g_carStill;
float g_fCarAlphaShown = -1, g_fPanelAlphaShown = -1;
// In flight the car's picture is drawn at most twenty times a second, as the turntable's:
// its popup follows the car in every frame, and the car, centred in it, looks nearly the
// same from one frame to the next. A picture is due half a frame early, so that frames
// that come a little early do not put it off by a whole frame.
constexpr float FLIGHT_PICTURE_SECONDS = 1.0f / 20;
float g_fCarPictureAge = FLIGHT_PICTURE_SECONDS;  // seconds since the car's picture was last drawn

struct LightSetting {
    platform::Vector3 direction;
    platform::ColorValue diffuse;
    platform::Vector3 position;
};

constexpr LightSetting LIGHTS[4] = {
    {{1.0f, 0.5f, 1.0f}, {0.35f, 0.2f, 0.9f, 0}, {0, 0, 0}},
    {{0.5f, -1.0f, 0.5f}, {1.25f, 1.25f, 1.25f, 0}, {0, 10, 0}},
    {{-1.0f, -0.5f, 1.0f}, {0.2f, 0.05f, 0.9f, 0}, {0, 1, 1}},
    {{0.0f, 0.7f, 1.0f}, {0.35f, 0.15f, 0.05f, 0}, {0, 1, 1}},
};
static_assert(std::size(LIGHTS) <= platform::MAX_LIGHTS);

void SetLights(platform::Device& device) {
    for (int i = 0; i < 4; ++i) {
        platform::Light light;
        light.type = platform::LightType::Directional;
        light.diffuse = LIGHTS[i].diffuse;
        light.position = LIGHTS[i].position;
        light.direction = platform::SafeNormalize(LIGHTS[i].direction);
        light.range = 5000.0f;
        // Only an index past MAX_LIGHTS fails, which the assertion above rules out.
        platform::IgnoreResult(device.SetLight(i, light));
        platform::IgnoreResult(device.LightEnable(i, true));
    }
}

// The compass: the car's heading in the ground plane, in turns.
void UpdateHeading() {
    if (!g_pCarModel || !g_pCarModel->m_pRoot) return;
    const platform::Matrix& R = g_pCarModel->m_pRoot->TransformationMatrix;
    const platform::Vector3 F = platform::SafeNormalize(R.m[2][0], 0, R.m[2][2]);
    g_fHeading = float(std::acos(F.z) / (2 * platform::PI));
    if (!(F.x > 0)) g_fHeading = -g_fHeading;
}

void AgeClickState() {
    if (g_nClickState != 1) return;
    g_fClickTimer += g_fElapsed;
    if (g_fClickTimer > 0.4f) g_nClickState = 0;
}

platform::PixelRect WholePicture(const OverlaySurfaces& surfaces) {
    return {0, 0, surfaces.surface->Desc().width, surfaces.surface->Desc().height};
}

// Opens a scene on the popup's render target and clears the area the pass may change
// to white; the rest of the target is white already.
bool BeginPass(platform::Device& device, OverlaySurfaces& surfaces, const platform::PixelRect& area) {
    if (!surfaces.renderToSurface || !surfaces.surface) return false;
    if (Failed(surfaces.renderToSurface->BeginScene(*surfaces.surface))) return false;
    if (Succeeded(device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0, &area)))
        return true;
    platform::IgnoreResult(surfaces.renderToSurface->EndScene());  // the scene opened above
    return false;
}

// Copies the area to the system-memory picture, for the popup to paint; false when it
// was not copied and the popup keeps its last picture.
bool EndPass(platform::Device& device, OverlaySurfaces& surfaces, const platform::PixelRect& area) {
    if (Failed(surfaces.renderToSurface->EndScene(&area)) ||
        Failed(device.GetRenderTargetData(*surfaces.surface, *surfaces.systemSurface, &area)))
        return false;
    surfaces.changed = platform::Union(surfaces.changed, area);
    return true;
}

// Where the car's popup shows a car drawn in the area: a pixel more round it where its
// outline is softened.
platform::PixelRect CarShownArea(const platform::PixelRect& drawn) {
    if (!g_carSurfaces.unsoftened) return drawn;
    const platform::SurfaceDesc& desc = g_carSurfaces.surface->Desc();
    return OutlineReach(drawn, desc.width, desc.height);
}

// EndPass for the car: where its outline is softened, the picture is read a pixel round
// the area, which the softening reaches, and the softening reads a pixel round that.
bool EndCarPass(platform::Device& device, const platform::PixelRect& area) {
    OverlaySurfaces& surfaces = g_carSurfaces;
    if (!surfaces.unsoftened) return EndPass(device, surfaces, area);
    const platform::SurfaceDesc& desc = surfaces.surface->Desc();
    const platform::PixelRect reach = CarShownArea(area), read = OutlineReach(reach, desc.width, desc.height);
    if (Failed(surfaces.renderToSurface->EndScene(&read)) ||
        Failed(device.GetRenderTargetData(*surfaces.surface, *surfaces.unsoftened, &read)))
        return false;
    SoftenOutline(surfaces.unsoftened->Pixels(), surfaces.systemSurface->Pixels(), desc.width, desc.height, reach);
    surfaces.changed = platform::Union(surfaces.changed, reach);
    return true;
}

// Sets what every drawn frame of a pass shares and draws the model, or what the limits take.
void DrawPass(platform::Device& device, const models::CModel& model, const platform::Matrix& view,
              const platform::Matrix& projection, const models::DrawLimits* limits = nullptr) {
    const models::DrawView drawView = models::MakeDrawView(view, projection);
    if (g_pDefaultEffect) {
        const platform::Matrix& M = model.m_pRoot->TransformationMatrix;
        // An effect file that does not declare one of these has no use for its value.
        platform::IgnoreResult(g_pDefaultEffect->SetVector("g_vLight", {0, 0, 0, 1}));
        platform::IgnoreResult(
            g_pDefaultEffect->SetMatrix("g_mViewInv", platform::MatrixInverse(view).value_or(platform::Matrix{})));
        platform::IgnoreResult(g_pDefaultEffect->SetMatrix("g_mWorldView", M * g_mView));
        platform::IgnoreResult(g_pDefaultEffect->SetMatrix("g_mWorldViewProjection", M * drawView.viewProjection));
    }
    models::DrawModel(model, device, drawView, models::BodyDrawing::Batched, limits);
}

// The car or its level for its size, posed as the car stands: the limits' moving frames
// and the kept places are the drawn model's.
const models::CModel& CarToDraw() {
    return CarModelToDraw(*g_pCarModel, g_mView, g_mCarProjection, g_nCarWindowHeight);
}

void DrawCar(platform::Device& device, const models::DrawLimits* limits = nullptr) {
    if (!g_pCarModel->m_pRoot) return;
    DrawPass(device, CarToDraw(), g_mView, g_mCarProjection, limits);
}

bool HasHorizon() { return g_pHorizonModel && g_pHorizonModel->m_pRoot && g_pCarModel->m_pRoot; }

// Turns the attitude ball towards the car's attitude, every frame the panel shows.
void TurnHorizon() {
    if (!HasHorizon()) return;
    UpdateHorizon(g_qHorizon, g_mBallAttitude, g_pCarModel->m_pRoot->TransformationMatrix, g_fElapsed);
}

// The ball's own fixed camera.
platform::Matrix BallView() { return platform::MatrixLookAtLH({0, 0, -100}, {0, 0, 0}, {0, 1, 0}); }
platform::Matrix BallProjection() { return platform::MatrixPerspectiveLH(1.5f, 1.0f, g_fNearPlane, g_fFarPlane); }

// Poses the ball's model at the ball's attitude now; returns where it lies in the picture.
platform::PixelRect PoseBall(const platform::PixelRect& picture) {
    models::ModelFrame& root = *g_pHorizonModel->m_pRoot;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            root.TransformationMatrix.m[row][column] = g_mBallAttitude.m[row][column];
    root.TransformationMatrix.m[3][0] = 0;
    root.TransformationMatrix.m[3][1] = -5;
    root.TransformationMatrix.m[3][2] = 20;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    return models::ProjectedRect(*g_pHorizonModel, BallView() * BallProjection(), picture.Width(), picture.Height());
}

// Whether the ball can be seen: the panel's pages other than the dashboard lay their
// opaque backgrounds over all of it.
bool BallSeen() { return g_nInputDialog != PANEL_DIALOG || g_nPanelPage == widgets::PAGE_DASHBOARD; }

// Where the ball's picture must be drawn again: where it was and where it is, once it
// would show a visible turn. Empty while it would look the same or cannot be seen.
platform::PixelRect BallPassArea(const platform::PixelRect& picture) {
    if (!g_bShowPanel || !HasHorizon() || !BallSeen()) return {};
    if (g_ballShownArea &&
        BallShowsSame(g_pHorizonModel->m_pRoot->TransformationMatrix, g_mBallAttitude, *g_ballShownArea))
        return {};
    const platform::PixelRect was = g_ballShownArea.value_or(platform::PixelRect{});
    g_ballShownArea = PoseBall(picture);
    return platform::Union(was, *g_ballShownArea);
}

// The attitude ball under the panel's controls, seen from its own fixed camera, as posed.
void DrawHorizon(platform::Device& device) {
    // An effect file without the light's colour has no use for it.
    if (g_pDefaultEffect) platform::IgnoreResult(g_pDefaultEffect->SetVector("g_vLightColor", {100, 5, 5, 5}));
    const platform::Matrix view = BallView(), projection = BallProjection();
    device.SetTransform(platform::TransformKind::View, view);
    device.SetTransform(platform::TransformKind::Projection, projection);
    DrawPass(device, *g_pHorizonModel, view, projection);
}

// What the car is seen through: the camera, the car popup's patch of the view and the
// colour of the eye light, which the attitude ball's pass sets on the shared effect.
void CarView(PassInputs& inputs) {
    inputs.Add(g_mView);
    inputs.Add(g_mCarProjection);
    if (const platform::ParamValue* colour = g_pDefaultEffect ? g_pDefaultEffect->Value("g_vLightColor") : nullptr)
        for (float value : colour->floats) inputs.Add(value);
}

// The car's picture follows what it is seen through and the pose of every frame of the car.
bool CarPassNeeded() {
    static PassInputs now;
    now.Clear();
    CarView(now);
    now.AddFrames(*g_pCarModel);
    return g_carPass.NeedsDrawing(now);
}

// What the car is seen through and each frame's place, as they are now.
void KeepCarAsPosed(PassInputs& view, std::vector<platform::Matrix>& places) {
    view.Clear();
    CarView(view);
    places.clear();
    models::WalkFrames(CarToDraw().m_pRoot, [&](models::ModelFrame& frame) { places.push_back(frame.CombinedMatrix); });
}

void KeepCarDrawn() { KeepCarAsPosed(g_carDrawn.view, g_carDrawn.places); }

// Merges overlapping rectangles until none overlap, so no pixel is drawn twice.
void MergeOverlapping(std::vector<platform::PixelRect>& rects) {
    for (size_t i = 0; i < rects.size();) {
        const auto other = std::find_if(rects.begin() + long(i) + 1, rects.end(),
                                        [&](const platform::PixelRect& r) { return platform::Overlap(rects[i], r); });
        if (other == rects.end()) {
            ++i;
            continue;
        }
        rects[i] = platform::Union(rects[i], *other);
        rects.erase(other);
        i = 0;
    }
}

// Where the car's picture must change when, since it was drawn, only parts of the car
// moved (what it is seen through and the root as they were): where each moved frame's
// meshes were and where they are. A frame moves with its parent, so a part's children
// count as moved with it; moved gets those frames of the model drawn. False when the
// whole car is drawn again: anything else changed, or the parts cover so much of the car
// that a whole drawing costs no more.
bool MovedPartsAreas(std::vector<platform::PixelRect>& areas, std::vector<const models::ModelFrame*>& moved) {
    static PassInputs view;
    view.Clear();
    CarView(view);
    if (g_carDrawn.places.empty() || !SameInputs(view, g_carDrawn.view)) return false;
    const platform::Matrix viewProjection = g_mView * g_mCarProjection;
    const int width = g_nCarWindowWidth, height = g_nCarWindowHeight;
    const platform::PixelRect whole{0, 0, width, height};
    areas.clear();
    moved.clear();
    size_t i = 0;
    bool known = true;
    models::WalkFrames(CarToDraw().m_pRoot, [&](models::ModelFrame& frame) {
        const size_t n = i++;
        if (!known) return;
        // Another car, or the root moved and the whole car with it.
        if (n >= g_carDrawn.places.size() ||
            (n == 0 && !SameMatrix(g_carDrawn.places[0], frame.CombinedMatrix))) {
            known = false;
            return;
        }
        const platform::Matrix& was = g_carDrawn.places[n];
        if (SameMatrix(was, frame.CombinedMatrix)) return;
        moved.push_back(&frame);
        const platform::PixelRect area =
            platform::Union(models::FrameRect(frame, was, viewProjection, width, height),
                            models::FrameRect(frame, frame.CombinedMatrix, viewProjection, width, height));
        if (area == whole) known = false;  // behind the eye
        if (!area.Empty()) areas.push_back(area);
    });
    if (!known || i != g_carDrawn.places.size() || !g_carTargetArea) return false;
    MergeOverlapping(areas);
    const platform::PixelRect car = *g_carTargetArea;
    long redrawn = 0;
    for (const platform::PixelRect& area : areas) redrawn += long(area.Width()) * area.Height();
    return 2 * redrawn <= long(car.Width()) * car.Height();
}

// Parked on the turning turntable, with nothing else moving the car.
bool OnTurntable() {
    return g_nAppMode == MODE_IDLE && g_bAutoSpin && !g_bTrackballDrag && !g_bMiddleDrag && !g_bFadeIn &&
           !g_bResetTrackball;
}

// Everything the car's picture follows but the turn: the camera, the popup's patch, the
// car's place and the pose of every part.
void CarSetting(PassInputs& setting) {
    const models::ModelFrame& root = *g_pCarModel->m_pRoot;
    setting.Clear();
    setting.Add(g_mView);
    setting.Add(g_mCarProjection);
    for (int c = 0; c < 3; ++c) setting.Add(root.TransformationMatrix.m[3][c]);
    models::WalkFrames(g_pCarModel->m_pRoot, [&](models::ModelFrame& frame) {
        if (&frame != &root) setting.Add(frame.TransformationMatrix);
    });
}

platform::PixelRect Anywhere(const std::optional<platform::PixelRect>& area) {
    return area.value_or(WholePicture(g_carSurfaces));
}

// A car pass that failed is drawn again in the next frame, over the whole target.
bool CarPassFailed() {
    g_carPass.Forget();
    g_carTargetArea.reset();
    g_carDrawn.places.clear();
    return false;
}

// Renders the car as posed into the rectangle it covers, whitening where it was.
bool RenderCar(platform::Device& device) {
    const platform::PixelRect now =
        models::ProjectedRect(*g_pCarModel, g_mView * g_mCarProjection, g_nCarWindowWidth, g_nCarWindowHeight);
    const platform::PixelRect area =
        platform::Union(now, platform::Union(Anywhere(g_carTargetArea), Anywhere(g_carShownArea)));
    if (!BeginPass(device, g_carSurfaces, area)) return CarPassFailed();
    SetLights(device);
    DrawCar(device);
    if (!EndCarPass(device, area)) return CarPassFailed();
    g_carTargetArea = now;
    g_carShownArea = CarShownArea(now);
    KeepCarDrawn();
    return true;
}

bool Contains(const std::vector<const models::ModelFrame*>& frames, const models::ModelFrame* frame) {
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

// Whether the kept still parts show the car as it stands now but for the moved frames:
// the view and every frame they do not leave out as they were.
bool StillPartsFit(const std::vector<const models::ModelFrame*>& moved) {
    static PassInputs view;
    view.Clear();
    CarView(view);
    if (g_carStill.places.empty() || !SameInputs(view, g_carStill.view)) return false;
    if (!std::all_of(moved.begin(), moved.end(), [](const models::ModelFrame* f) { return Contains(g_carStill.moving, f); }))
        return false;
    size_t i = 0;
    bool same = true;
    models::WalkFrames(CarToDraw().m_pRoot, [&](models::ModelFrame& frame) {
        const size_t n = i++;
        if (!same || Contains(g_carStill.moving, &frame)) return;
        same = n < g_carStill.places.size() && SameMatrix(g_carStill.places[n], frame.CombinedMatrix);
    });
    return same && i == g_carStill.places.size();
}

// Draws the car without the moving frames into the still parts' target, for the frames
// in which only they move.
bool DrawStillParts(platform::Device& device, OverlaySurfaces& still,
                    const std::vector<const models::ModelFrame*>& moving) {
    g_carStill.places.clear();
    if (Failed(still.renderToSurface->BeginScene(*still.surface))) return false;
    // Inside the scene just opened, the clear cannot fail.
    platform::IgnoreResult(device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0));
    SetLights(device);
    const models::DrawLimits limits{{}, g_nCarWindowWidth, g_nCarWindowHeight, models::ModelParts::Still, moving};
    DrawCar(device, &limits);
    // The copies read its samples, so none need resolving.
    const platform::PixelRect none;
    if (Failed(still.renderToSurface->EndScene(&none))) return false;
    KeepCarAsPosed(g_carStill.view, g_carStill.places);
    g_carStill.moving = moving;
    return true;
}

// Opens the car's scene and makes the areas ready for the moving parts: the kept still
// parts copied there (drawn first when they do not fit), or else cleared. False when the
// scene did not open; stillCopied tells which was done.
bool BeginMovedParts(platform::Device& device, const std::vector<platform::PixelRect>& areas,
                     const std::vector<const models::ModelFrame*>& moved, bool& stillCopied) {
    OverlaySurfaces& still = CarStillSurfaces(device);
    const bool stillReady = still.renderToSurface && (StillPartsFit(moved) || DrawStillParts(device, still, moved));
    // The areas are made ready below.
    if (!BeginPass(device, g_carSurfaces, platform::PixelRect{})) return false;
    stillCopied =
        stillReady && Succeeded(g_carSurfaces.renderToSurface->CopyRects(*still.renderToSurface, areas));
    if (stillCopied) return true;
    g_carStill.places.clear();
    for (const platform::PixelRect& area : areas)
        // Inside the scene just opened, a clear cannot fail.
        platform::IgnoreResult(
            device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0, &area));
    return true;
}

// Draws the car again only in the areas where moved frames were and are, each under its
// own scissor; the picture outside them stays as it was drawn. Over the kept still parts
// only the moving frames and the windows and decals are drawn, else all that may cover
// each area.
bool RenderMovedParts(platform::Device& device, const std::vector<platform::PixelRect>& areas,
                      const std::vector<const models::ModelFrame*>& moved) {
    KeepCarDrawn();
    if (areas.empty()) return false;  // only frames without meshes moved
    bool stillCopied = false;
    if (!BeginMovedParts(device, areas, moved, stillCopied)) return CarPassFailed();
    SetLights(device);
    const models::DrawLimits limits{areas, g_nCarWindowWidth, g_nCarWindowHeight,
                                    stillCopied ? models::ModelParts::Moving : models::ModelParts::All,
                                    g_carStill.moving};
    DrawCar(device, &limits);
    platform::PixelRect all;
    for (const platform::PixelRect& area : areas) all = platform::Union(all, area);
    if (!EndCarPass(device, all)) return CarPassFailed();
    g_carTargetArea =
        models::ProjectedRect(*g_pCarModel, g_mView * g_mCarProjection, g_nCarWindowWidth, g_nCarWindowHeight);
    g_carShownArea = CarShownArea(*g_carTargetArea);
    return true;
}

// Shows the turntable's kept picture of the step, whitening where the car was.
bool ShowKeptCar(int step) {
    platform::Surface& picture = *g_carSurfaces.systemSurface;
    platform::PixelRect rect;
    const platform::PixelRect was = Anywhere(g_carShownArea);
    g_carDrawn.places.clear();  // the popup's picture is no longer the render target's
    for (int y = was.top; y < was.bottom; ++y)
        std::fill_n(picture.Pixels() + size_t(y) * picture.Desc().width + was.left, was.Width(), 0x00FFFFFFu);
    if (!ShowPicture(g_turntable, step, picture, rect)) {
        g_carShownArea = platform::PixelRect{};
        g_carSurfaces.changed = platform::Union(g_carSurfaces.changed, was);
        return false;
    }
    g_carSurfaces.changed = platform::Union(g_carSurfaces.changed, platform::Union(was, rect));
    g_carShownArea = rect;
    return true;
}

// The car on the turntable: the picture of the turntable's step, kept from an earlier
// turn or drawn with the car turned exactly to the step and kept for the next turn.
bool TurntableCarPass(platform::Device& device, int step) {
    static PassInputs setting;
    CarSetting(setting);
    // A setting that changes from frame to frame (the car gliding home) is not worth keeping.
    const bool settled = SameInputs(setting, g_lastCarSetting);
    g_lastCarSetting = setting;
    UseSetting(g_turntable, setting);
    setting.Add(float(step));
    if (!g_carPass.NeedsDrawing(setting)) return false;
    if (ShowKeptCar(step)) return true;

    models::ModelFrame& root = *g_pCarModel->m_pRoot;
    const platform::Matrix turning = root.TransformationMatrix;
    root.TransformationMatrix = TurntableRotation(step, turning);
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    const bool rendered = RenderCar(device);
    root.TransformationMatrix = turning;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    if (rendered && settled) KeepPicture(g_turntable, step, *g_carSurfaces.systemSurface, *g_carShownArea);
    return rendered;
}

// The car gone under a full-screen window: its picture white once, so that the popup
// shows nothing and takes no clicks.
bool HiddenCarPass(platform::Device& device) {
    static PassInputs hidden;
    hidden.Clear();
    hidden.Add(-1.0f);
    if (!g_carPass.NeedsDrawing(hidden)) return false;
    const platform::PixelRect area = platform::Union(Anywhere(g_carTargetArea), Anywhere(g_carShownArea));
    if (!BeginPass(device, g_carSurfaces, area) || !EndPass(device, g_carSurfaces, area)) return CarPassFailed();
    g_carTargetArea = g_carShownArea = platform::PixelRect{};
    g_carDrawn.places.clear();
    return true;
}

// The car pass: true when the car's popup has a new picture.
bool CarPass(platform::Device& device) {
    if (g_bCarHidden) return HiddenCarPass(device);
    const std::optional<int> step =
        OnTurntable() ? TurntableStep(g_pCarModel->m_pRoot->TransformationMatrix) : std::nullopt;
    if (step) return TurntableCarPass(device, *step);
    if (!g_turntable.pictures.empty()) DropPictures(g_turntable);
    g_lastCarSetting.Clear();
    g_fCarPictureAge += g_fElapsed;
    if (g_nAppMode == MODE_FLIGHT && g_fCarPictureAge + 0.5f / g_fFrameRate < FLIGHT_PICTURE_SECONDS) return false;
    if (!CarPassNeeded()) return false;
    g_fCarPictureAge = 0;
    static std::vector<platform::PixelRect> areas;
    static std::vector<const models::ModelFrame*> moved;
    return MovedPartsAreas(areas, moved) ? RenderMovedParts(device, areas, moved) : RenderCar(device);
}

// Adds the parts of the dialog's picture that changed since it was recorded, in the
// panel picture's pixels; false when it may have changed anywhere.
bool AddDialogAreas(const widgets::CDialog* dialog, const widgets::DialogContext& context,
                    widgets::CDialog::Gauges gauges, std::vector<platform::PixelRect>& areas) {
    static std::vector<widgets::Rect> changed;
    if (!dialog) return true;
    if (!dialog->ChangedAreas(context, gauges, changed)) return false;
    for (const widgets::Rect& r : changed)
        areas.push_back(platform::ScaleOut({r.left, r.top, r.right, r.bottom}, g_fPanelPixelScale));
    return true;
}

// The parts of the panel's picture to draw again, apart from each other. They follow
// whether the panel shows and which dialog is drawn over the ball (any change: all of
// it), where the ball turned visibly and the gauges moved, when they are due, and where
// the dialog's own picture changed (often only a lit button or a sliding strip). None:
// nothing changed.
void PanelPassAreas(const OverlaySurfaces& surfaces, const widgets::CDialog* dialog,
                    const widgets::DialogContext& context, bool carDrawn, std::vector<platform::PixelRect>& areas) {
    static PassInputs now;
    now.Clear();
    now.Add(float(g_bShowPanel));
    now.Add(float(g_nInputDialog));
    now.Add(float(g_nPanelWidth));
    const platform::PixelRect whole = WholePicture(surfaces);
    const auto redrawWhole = [&] {
        BallPassArea(whole);
        g_fInstrumentsAge = 0;
        areas.assign(1, whole);
    };
    areas.clear();
    if (g_panelPass.NeedsDrawing(now)) {
        g_ballShownArea.reset();
        return redrawWhole();
    }
    g_fInstrumentsAge += g_fElapsed;
    if (!AddDialogAreas(dialog, context, widgets::CDialog::Gauges::LeftOut, areas)) return redrawWhole();
    const float due = carDrawn ? INSTRUMENT_SECONDS_WITH_CAR : INSTRUMENT_SECONDS;
    if (areas.empty() && g_fInstrumentsAge < due) return;
    g_fInstrumentsAge = 0;
    // A gauge that any redrawn area touches is drawn at its reading now, so it is redrawn whole.
    areas.clear();
    if (!AddDialogAreas(dialog, context, widgets::CDialog::Gauges::Included, areas)) return redrawWhole();
    areas.push_back(BallPassArea(whole));
    for (platform::PixelRect& area : areas) area = platform::Clip(area, whole.Width(), whole.Height());
    std::erase_if(areas, [](const platform::PixelRect& area) { return area.Empty(); });
    MergeOverlapping(areas);
}

// Draws the panel's picture again in the areas, each under its own scissor: the ball
// where an area touches it and it can be seen, then the dialog over it, recorded once.
void DrawPanel(platform::Device& device, const std::vector<platform::PixelRect>& areas, widgets::CDialog* dialog,
               const widgets::DialogContext& context) {
    if (!g_bShowPanel) return;
    for (const platform::PixelRect& area : areas) {
        if (!BallSeen() || !g_ballShownArea || !platform::Overlap(area, *g_ballShownArea)) continue;
        platform::IgnoreResult(device.SetScissorRect(&area));  // inside the scene the pass opened
        DrawHorizon(device);
    }
    static std::vector<widgets::Rect> redone;
    redone.clear();
    // The dialog redraws in its own pixels what covers the areas.
    for (const platform::PixelRect& area : areas) {
        const platform::PixelRect r = platform::ScaleOut(area, 1.0 / g_fPanelPixelScale);
        redone.push_back({r.left, r.top, r.right, r.bottom});
    }
    if (dialog) dialog->OnRender(g_fElapsed, context, redone);
}

// The panel pass over the areas: false when it failed, and the next frame draws it again.
bool PanelPass(platform::Device& device, OverlaySurfaces& surfaces, const std::vector<platform::PixelRect>& areas,
               widgets::CDialog* dialog, const widgets::DialogContext& context) {
    // The areas are cleared below.
    if (!BeginPass(device, surfaces, platform::PixelRect{})) return false;
    platform::PixelRect all;
    for (const platform::PixelRect& area : areas) {
        // Inside the scene just opened, a clear cannot fail.
        platform::IgnoreResult(device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0, &area));
        all = platform::Union(all, area);
    }
    DrawPanel(device, areas, dialog, context);
    if (Failed(surfaces.renderToSurface->EndScene(&all))) return false;
    for (const platform::PixelRect& area : areas)
        if (Failed(device.GetRenderTargetData(*surfaces.surface, *surfaces.systemSurface, &area))) return false;
    surfaces.changed = platform::Union(surfaces.changed, all);
    return true;
}

// A popup is painted again when its picture is new or its alpha changed; true when it is.
bool Repaint(platform::Window* window, bool newPicture, float alpha, float& alphaShown) {
    if (!window || (!newPicture && alpha == alphaShown)) return false;
    alphaShown = alpha;
    platform::InvalidateWindow(*window);
    return true;
}

// Whether a frame that changed nothing may be followed by one that changes something with
// no message to start it: a fade, the turntable, a flight (the pointer steers it, wherever
// it is), a running engine, any drag, a click that a second one may make a double click,
// a trackball reset, a preview playing, or the panel's caret or colours changing with time.
bool MayChangeByItself() {
    if (g_bFadeIn || g_bAutoSpin || g_nAppMode == MODE_FLIGHT || g_bEngineOn || g_bResetTrackball) return true;
    if (g_bTrackballDrag || g_bMiddleDrag || g_bPanelDrag || g_bSliderDrag || g_nClickState != 0) return true;
    if (g_pAnimationSystem && g_pAnimationSystem->m_bPlaying && !g_pAnimationSystem->m_bPaused) return true;
    const widgets::CDialog* dialog = g_bShowPanel ? SelectedDialog() : nullptr;
    return dialog && dialog->ChangesWithTime();
}

float FrameSeconds() {
    return g_frameClock.quietFrames >= QUIET_FRAMES_BEFORE_RESTING ? RESTING_FRAME_SECONDS : 1.0f / g_fFrameRate;
}

}  // namespace

void StartFrameClock() {
    if (g_frameClock.started) return;
    g_frameClock.started = true;
    g_frameClock.lastTime = platform::framework::GetTime();
}

bool BeginFrame() {
    StartFrameClock();
    const double now = platform::framework::GetTime();
    g_frameClock.accumulator += float(now - g_frameClock.lastTime);
    g_frameClock.lastTime = now;
    g_fTime = float(now);
    if (g_frameClock.accumulator < FrameSeconds()) return false;

    g_frameClock.accumulator = 0;
    g_fElapsed = float(platform::framework::GetElapsedTime());
    if (g_fElapsed > 0.1f) g_fElapsed = 0.1f;
    AgeClickState();
    return true;
}

double SecondsUntilNextFrame() {
    const double left = double(FrameSeconds()) - g_frameClock.accumulator;
    return left > 0 ? left : 0;
}

bool FrameIsQuiet(bool panelPainted, bool carPainted) {
    return (!panelPainted || StripsInSight()) && !carPainted && !MayChangeByItself();
}

void NoteFrameQuiet(bool quiet) { g_frameClock.quietFrames = quiet ? g_frameClock.quietFrames + 1 : 0; }

void WakeFrames() { g_frameClock.quietFrames = 0; }

void ResetFrameClock() { g_frameClock = FrameClock{}; }

FrameInput SampleFrameInput() { return {platform::GetCursorPosition(), g_fTime}; }

// The monitors can change under the toy (one added or removed, a new resolution, another
// arrangement or primary), and so can the active window. The server's news brings them
// within a frame; a look once a second, a few round trips, covers a server that sends none.
void WatchDesktop() {
    static double nextLook = 0;
    const unsigned news = platform::TakeDesktopNews();
    const bool due = g_fTime >= nextLook;
    if (due) nextLook = g_fTime + 1.0;
    if ((due || (news & platform::NEWS_MONITORS)) && ChangeMonitors(platform::ReadMonitors())) {
        // Every kept picture was drawn for the old arrangement.
        ResetRenderPasses();
        WakeFrames();
    }
    if (due || (news & platform::NEWS_ACTIVE_WINDOW)) g_fullScreenArea = platform::FullScreenWindowArea();
}

void ResetRenderPasses() {
    g_carDrawn.places.clear();
    g_carStill.places.clear();
    g_carTargetArea.reset();
    g_carShownArea.reset();
    DropPictures(g_turntable);
    g_lastCarSetting.Clear();
    g_carPass.Forget();
    g_panelPass.Forget();
    g_fInstrumentsAge = 0;
    g_fCarPictureAge = FLIGHT_PICTURE_SECONDS;  // the next frame draws it
    g_fCarAlphaShown = g_fPanelAlphaShown = -1;
}

size_t TurntablePicturesBytes() { return g_turntable.bytes; }

bool FrameStep() {
    if (!BeginFrame()) return false;
    WatchDesktop();
    // Parked, in pick mode and in the editor the pointer stays the desktop's.
    platform::HoldPointerForSteering(g_nAppMode == MODE_FLIGHT && g_nFlightPhase == PHASE_FLYING);
    UpdateFrame(g_fElapsed, SampleFrameInput());
    const PassesDrawn drawn = RenderFrame();
    const bool panelPainted = Repaint(g_pPanelWindow, drawn.panel, g_fPanelWindowAlpha, g_fPanelAlphaShown);
    const bool carPainted = Repaint(g_pCarWindow, drawn.car, g_fCarWindowAlpha, g_fCarAlphaShown);
    NoteFrameQuiet(FrameIsQuiet(panelPainted, carPainted));
    return true;
}

void UpdateFrame(float dt, const FrameInput& input) {
    if (!g_pCarModel) return;
    ScrollStrips(dt);
    UpdateHeading();
    if (g_pSoundEffects) {
        g_pSoundEffects->Update(dt, g_bSoundButtonChecked != 0);
        // Its ticks reach the car popup, where only a slider's drag makes anything of them
        // (the trackball's handler lets the mouse go); else they would only wake the loop.
        g_pSoundEffects->RunTimer(g_bSliderDrag != 0);
    }
    HideUnderFullScreen();
    switch (g_nAppMode) {
    case MODE_IDLE:
        FadeIn();
        DragPanel(input);
        if (g_pAnimationSystem) g_pAnimationSystem->UpdatePartMotions(dt, input);
        UpdateCarAndCamera(dt, input);
        if (g_pFlightController) g_pFlightController->Reset();
        break;
    case MODE_FLIGHT:
        FadeIn();
        g_bAutoSpin = 0;
        DragPanel(input);
        if (g_pAnimationSystem) g_pAnimationSystem->UpdatePartMotions(dt, input);
        if (g_pFlightController && g_pFlightController->Update(dt, input)) LightEngineLamp();
        UpdateCarAndCamera(dt, input);
        break;
    case MODE_EDIT:
        DragPanel(input);
        if (g_pAnimationSystem) g_pAnimationSystem->UpdatePreview(dt);
        if (!g_pAnimationSystem || !g_pAnimationSystem->m_bPlaying) PoseCarFromSliders(*g_pCarModel);
        UpdateCarAndCamera(dt, input);
        break;
    case MODE_REVIEW:
        DragPanel(input);
        if (g_pAnimationSystem) g_pAnimationSystem->UpdatePartMotions(dt, input);
        UpdateCarAndCamera(dt, input);
        break;
    default: break;
    }
    SizePanelForDialog();
    PlaceWindows();
    LightTabOfShownPage();
    ShowPageLabels();
    UpdateGauges(dt);
    platform::ReapOpeners();
}

PassesDrawn RenderFrame() {
    PassesDrawn drawn;
    platform::Device* device = platform::framework::GetDevice();
    if (!device) return drawn;
    if (g_bResetTrackball) {
        if (--g_nResetCountdown > 0) return drawn;
        g_bResetTrackball = 0;
        g_nResetCountdown = 2;
    }

    // A popup that took another monitor's pixel scale needs pictures of its new size.
    g_WidgetResources.SetPixelScale(g_fPanelPixelScale);
    if (!OverlaySurfacesFitScale()) {
        ReleaseOverlaySurfaces();
        if (Failed(CreateOverlaySurfaces(*device))) ReleaseOverlaySurfaces();
        ResetRenderPasses();
    }
    if (!g_carSurfaces.surface) return drawn;
    if (!g_pCarModel) {
        if (BeginPass(*device, g_carSurfaces, WholePicture(g_carSurfaces))) {
            SetLights(*device);
            platform::IgnoreResult(g_carSurfaces.renderToSurface->EndScene());  // the scene BeginPass opened
        }
        return drawn;
    }
    drawn.car = g_pCarModel->m_pRoot && CarPass(*device);
    if (g_bScreenshot) {
        Screenshot(*g_carSurfaces.systemSurface);
        g_bScreenshot = 0;
    }

    if (g_bShowPanel) TurnHorizon();
    widgets::CDialog* dialog = g_bShowPanel ? SelectedDialog() : nullptr;
    const widgets::DialogContext context = PanelDialogContext();
    OverlaySurfaces& panelSurfaces = PanelSurfaces(device);
    static std::vector<platform::PixelRect> areas;
    areas.clear();
    if (panelSurfaces.surface) PanelPassAreas(panelSurfaces, dialog, context, drawn.car, areas);
    if (areas.empty()) return drawn;
    drawn.panel = PanelPass(*device, panelSurfaces, areas, dialog, context);
    if (!drawn.panel) g_panelPass.Forget();
    return drawn;
}
