#include "panel/strips.h"

#include <array>
#include <cmath>

#include "panel/panel_dialogs.h"
#include "shared/shell_state.h"

namespace {

struct ScrollingStrip {
    int id = 0;
    float left = 0, right = 0, width = 0;  // texels
    float speed = 0;
    bool unseen = false;  // moved since the kit was last told
};

bool g_bStripsStarted = false;
std::array<ScrollingStrip, 6> g_aStrips;
// The strips slide by a texel some ten to fifteen times a second: the kit is told of
// their moves no more often than that, and each time redraws only the strips that moved.
constexpr float SECONDS_BETWEEN_SHOWINGS = 1.0f / 15;
float g_fSinceShown = 0;

constexpr int FIRST_STRIP_ID = 735;
constexpr float STRIP_SPEEDS[6] = {0.4f, 0.4f, 0.5f, 0.5f, 0.3f, 0.3f};
constexpr float TEXELS_PER_SPEED = 30.0f;
constexpr float GONE_AT = -64.0f;  // the right edge past which a strip starts again
constexpr float RESTART_GAP = 20.0f;

bool StartStrips(widgets::CDialog& panel) {
    for (size_t i = 0; i < g_aStrips.size(); ++i) {
        const int id = FIRST_STRIP_ID + int(i);
        widgets::CImageControl* image = panel.GetImage(id);
        if (!image || !image->GetElement(0)) return false;
        const widgets::Rect& texels = image->GetElement(0)->rcTexture;
        g_aStrips[i] = {id, float(texels.left), float(texels.right), float(texels.right - texels.left),
                        STRIP_SPEEDS[i]};
    }
    return true;
}

}  // namespace

bool StripsInSight() {
    return g_bShowPanel && g_nInputDialog == PANEL_DIALOG && g_nPanelPage != widgets::PAGE_DASHBOARD;
}

void ResetStrips() {
    g_bStripsStarted = false;
    g_fSinceShown = 0;
}

void ScrollStrips(float dt) {
    widgets::CDialog* panel = PanelDialog();
    if (!panel) return;
    if (!g_bStripsStarted && !(g_bStripsStarted = StartStrips(*panel))) return;
    g_fSinceShown += dt;
    const bool show = g_fSinceShown >= SECONDS_BETWEEN_SHOWINGS;
    if (show) g_fSinceShown = 0;
    for (ScrollingStrip& strip : g_aStrips) {
        const float shift = dt * strip.speed * TEXELS_PER_SPEED;
        strip.left -= shift;
        strip.right -= shift;
        if (strip.right < GONE_AT) {
            strip.left = strip.width + RESTART_GAP;
            strip.right = strip.left + strip.width;
        }
        widgets::CImageControl* image = panel->GetImage(strip.id);
        widgets::CElement* element = image ? image->GetElement(0) : nullptr;
        if (!element) continue;
        // Rounded to the nearest texel, ties to even, as the current rounding mode does.
        const int left = int(std::nearbyint(strip.left)), right = int(std::nearbyint(strip.right));
        if (left != element->rcTexture.left || right != element->rcTexture.right) {
            element->rcTexture.left = left;
            element->rcTexture.right = right;
            strip.unseen = true;
        }
        // Only a strip in sight changes the picture.
        if (!show || !strip.unseen || !StripsInSight() || !image->IsDrawnOnPage(g_nPanelPage)) continue;
        image->ChangedLook();
        strip.unseen = false;
    }
}
