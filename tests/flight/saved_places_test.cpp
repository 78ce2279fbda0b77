// Where the user left the parked car and the panel: taken back only where it shows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "flight/saved_places.h"
#include "shared/camera.h"
#include "shared/car_state.h"

namespace {

// Each place is tried from a fresh start, since a restore that succeeds moves the car or the panel
// and would otherwise colour the next case.
void StartOn(int width, int height, int carScale) {
    ResetCamera();
    ResetCarState();
    ResetIdleCar();
    ResetOverlay();
    SetScreenMetrics(width, height);
    AimCamera();
    SetCarScale(carScale);
}

TEST(SavedPlaces, TheCarIsParkedWhereItWasLeftWhenThatIsOnTheScreen) {
    const struct {
        int width, height, scale;
    } screens[] = {{1024, 768, CAR_SCALE_LARGER}, {1024, 768, CAR_SCALE_SMALLER}, {1920, 1080, CAR_SCALE_SMALLER},
                   {640, 480, CAR_SCALE_LARGER}};
    for (const auto& s : screens) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " scale " << s.scale);
        // The corners are the first and the last pixel that count as on the screen: at 1024x768
        // the three places are (341, 668), (0, 0) and (1023, 767).
        const platform::Point places[] = {{s.width / 3, s.height - 100}, {0, 0}, {s.width - 1, s.height - 1}};
        for (const platform::Point place : places) {
            StartOn(s.width, s.height, s.scale);
            ASSERT_TRUE(RestoreParkedCarPlace(place));
            const platform::Point parked = ParkedCarPlace();
            // One pixel of difference is accepted on each axis, so 341 may come back as 340 to
            // 342.
            EXPECT_LE(std::abs(parked.x - place.x), 1);
            EXPECT_LE(std::abs(parked.y - place.y), 1);
            // Position and target must agree exactly, or the car would still have a way to go to
            // its place.
            EXPECT_TRUE(g_vCarPosition.x == g_vCarTarget.x && g_vCarPosition.y == g_vCarTarget.y);
        }
        // Each of these is one pixel outside: -1 lies before the first column, and width and
        // height lie just past the last.
        for (const platform::Point place : {platform::Point{-1, 10}, {s.width, 10}, {10, s.height}}) {
            StartOn(s.width, s.height, s.scale);
            const platform::Vector3 before = g_vCarTarget;
            EXPECT_FALSE(RestoreParkedCarPlace(place));
            EXPECT_TRUE(g_vCarTarget.x == before.x && g_vCarTarget.y == before.y);
        }
    }
}

TEST(SavedPlaces, ThePanelReturnsOnlyWhereAllOfItShows) {
    const struct {
        platform::Point corner;
        // The panel is 384 by 256, so at x = 640 its right edge meets 1024 and it is taken, while
        // 641 is refused.
        bool taken;
    } cases[] = {{{0, 0}, true},          {{1024 - 384, 768 - 256}, true}, {{1024 - 383, 0}, false},
                 {{0, 768 - 255}, false}, {{-1, 100}, false},              {{100, -1}, false}};
    for (const auto& c : cases) {
        StartOn(1024, 768, CAR_SCALE_LARGER);
        EXPECT_EQ(RestorePanelPlace(c.corner), c.taken) << c.corner.x << "," << c.corner.y;
        // After a refusal the panel stands at 50, 50, where StartOn left it.
        EXPECT_EQ(g_fPanelX, c.taken ? float(c.corner.x) : 50.0f);
        EXPECT_EQ(g_fPanelY, c.taken ? float(c.corner.y) : 50.0f);
    }
}

}  // namespace
