// Each Reset function puts its header's state back exactly as the process starts with it:
// the values are taken before anything runs, every field is changed, then reset.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/widget_state.h"

namespace {

// The bytes of a group of globals, to compare a whole header's state at once.
struct Snapshot {
    // The values follow one another in argument order with no separators, so two snapshots can be
    // compared only when both list the same globals in the same order.
    std::vector<unsigned char> bytes;
    template <typename... T>
    static Snapshot Of(const T&... values) {
        Snapshot s;
        (s.Add(values), ...);
        return s;
    }
    template <typename T>
    void Add(const T& value) {
        // The language allows any object to be read as unsigned char. A pointer contributes its
        // own value, not what it points to, and padding is copied as well.
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    bool operator==(const Snapshot&) const = default;
};

// This list and the matching Scramble call in the test must stay in step. A new global missing
// here is not compared, and one missing there passes even if its reset forgets it.
Snapshot Shell() {
    return Snapshot::Of(g_bQuit, g_nAppMode, g_nFlightPhase, g_nInputDialog, g_nPanelPage, g_bShowPanel,
                        g_bScreenshot, g_nClickState, g_fClickTimer, g_bMiddleDrag, g_bResetTrackball, g_fCarWindowAlpha,
                        g_fPanelWindowAlpha, g_fIntroTime, g_nIntroAlpha, g_bKeyAccelerate,
                        g_bKeyBrake, g_bKeyLeft, g_bKeyRight, g_bKeyUp, g_bKeyDown, g_bKeyUpLeft, g_bKeyUpRight,
                        g_bKeyDownLeft, g_bKeyDownRight, g_bFineAdjust, g_pPanelWindow, g_pCarWindow);
}
Snapshot Widget() { return Snapshot::Of(g_bPanelDrag, g_bSliderDrag); }
Snapshot Car() { return Snapshot::Of(g_vCarPosition, g_fCarSpeed, g_fAltitude, g_bEngineOn, g_fHeading); }
Snapshot Camera() {
    return Snapshot::Of(g_nScreenWidth, g_nScreenHeight, g_fAspect, g_fNearPlane, g_fFarPlane, g_vEye, g_mView,
                        g_mWorld, g_mCarProjection, g_nCarWindowWidth, g_nCarWindowHeight, g_nPanelWidth,
                        g_nPanelHeight, g_fCarHalfExtent, g_vCarScreen, g_fCarWindowX, g_fCarWindowY, g_fPanelX,
                        g_fPanelY);
}
Snapshot Settings() {
    return Snapshot::Of(g_nVolume, g_bSoundButtonChecked, g_nScore, g_nCarTexture, g_fFuelLevel, g_fShocksLevel,
                        g_fTiresLevel, g_fOilLevel, g_nTerrain, g_fMilesTraveled);
}

// Taken during static initialisation, before any test changes a thing.
const Snapshot g_initialShell = Shell();
// Taking the start values here rather than inside the test means the result does not depend on
// which test runs first.
const Snapshot g_initialWidget = Widget();
const Snapshot g_initialCar = Car();
const Snapshot g_initialCamera = Camera();
const Snapshot g_initialSettings = Settings();

// Every byte of the group changed: 0x5A is no start-up value of any field.
template <typename... T>
void Scramble(T&... values) {
    (std::memset(static_cast<void*>(&values), 0x5A, sizeof(T)), ...);
}

TEST(SharedState, EachResetRestoresTheValuesOfStartUp) {
    // From here until the resets these globals hold raw bytes: a bool is neither true nor false
    // and the window pointers lead nowhere. Nothing may use them as values in between; Snapshot is
    // fine because it reads bytes.
    Scramble(g_bQuit, g_nAppMode, g_nFlightPhase, g_nInputDialog, g_nPanelPage, g_bShowPanel, g_bScreenshot,
             g_nClickState, g_fClickTimer, g_bMiddleDrag, g_bResetTrackball, g_fCarWindowAlpha,
             g_fPanelWindowAlpha, g_fIntroTime, g_nIntroAlpha, g_bKeyAccelerate, g_bKeyBrake, g_bKeyLeft,
             g_bKeyRight, g_bKeyUp, g_bKeyDown, g_bKeyUpLeft, g_bKeyUpRight, g_bKeyDownLeft, g_bKeyDownRight,
             g_bFineAdjust, g_pPanelWindow, g_pCarWindow);
    Scramble(g_bPanelDrag, g_bSliderDrag);
    Scramble(g_vCarPosition, g_fCarSpeed, g_fAltitude, g_bEngineOn, g_fHeading);
    Scramble(g_nScreenWidth, g_nScreenHeight, g_fAspect, g_fNearPlane, g_fFarPlane, g_vEye, g_mView, g_mWorld,
             g_mCarProjection, g_nCarWindowWidth, g_nCarWindowHeight, g_nPanelWidth, g_nPanelHeight,
             g_fCarHalfExtent, g_vCarScreen, g_fCarWindowX, g_fCarWindowY, g_fPanelX, g_fPanelY);
    Scramble(g_nVolume, g_bSoundButtonChecked, g_nScore, g_nCarTexture, g_fFuelLevel, g_fShocksLevel, g_fTiresLevel,
             g_fOilLevel, g_nTerrain, g_fMilesTraveled);
    // Shows that scrambling reaches the state the snapshots read. Without that, the comparisons at
    // the end would pass even if the resets did nothing.
    ASSERT_FALSE(Shell() == g_initialShell);

    // The five resets run before the first comparison, so one that spoils a group restored earlier
    // is noticed too, for example ResetSettings changing a camera value.
    ResetShellState();
    ResetWidgetState();
    ResetCarState();
    ResetCamera();
    ResetSettings();
    // One check per group, so a failure points to the reset function that left something behind.
    EXPECT_TRUE(Shell() == g_initialShell);
    EXPECT_TRUE(Widget() == g_initialWidget);
    EXPECT_TRUE(Car() == g_initialCar);
    EXPECT_TRUE(Camera() == g_initialCamera);
    EXPECT_TRUE(Settings() == g_initialSettings);
}

}  // namespace
