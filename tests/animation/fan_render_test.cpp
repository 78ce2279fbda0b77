// The fans as the engine turns them, drawn on a real GL device on the effect path and on
// the fixed-function path.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "animation/animation_system.h"
#include "drawing_support.h"
#include "shared/car_state.h"
#include "shared/frame_input.h"

namespace models::testing {
namespace {

const auto* const g_environment = DrawingEnvironment::Instance();

class FanRenderTest : public ::testing::TestWithParam<bool> {};

// With the engine on the fans turn 3.8 rad a frame; from behind, as the parked car is
// first seen, and from the side, as the turntable shows it, the blades are seen turning:
// pixels change from one frame to the next.
TEST_P(FanRenderTest, FansVisiblyTurnFromFrameToFrameWithTheEngineOn) {
    g_bUseEffects = GetParam() ? 1 : 0;
    g_nNextModelIndex = 0;
    g_nNamedFrameCount = 0;
    g_pCarModel = std::make_unique<CModel>();
    CModel& car = *g_pCarModel;
    ASSERT_EQ(car.Load(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets/zephra_6.X"), platform::Result::Ok);
    g_mWorld = platform::MatrixIdentity();
    UpdateCombinedMatrices(car.m_pRoot, &g_mWorld);
    CAnimationSystem parts;
    g_bEngineOn = 1;
    Picture before(*platform::framework::GetDevice()), after(*platform::framework::GetDevice());
    const platform::Matrix projection = platform::MatrixPerspectiveFovLH(2 * std::atan(12.8f / 103), 1, 3, 9999);
    const struct {
        const char* what;
        platform::Vector3 eye;
    } views[] = {{"from behind", {0, 8, -100}}, {"from the side", {-100, 8, 0}}};
    for (const auto& view : views) {
        const platform::Matrix look = platform::MatrixLookAtLH(view.eye, {0, 0, 0}, {0, 1, 0});
        before.Take(car, look, projection);
        parts.UpdatePartMotions(1.0f / 60, FrameInput{});
        after.Take(car, look, projection);
        int changed = 0;
        for (int y = 0; y < PICTURE_SIZE; ++y)
            for (int x = 0; x < PICTURE_SIZE; ++x) {
                const Rgb a = before.At(x, y), b = after.At(x, y);
                changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
            }
        EXPECT_GT(changed, 40) << view.what;
    }
    g_bEngineOn = 0;
    g_pCarModel.reset();
    g_bUseEffects = 1;
}

INSTANTIATE_TEST_SUITE_P(BothPaths, FanRenderTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Effects" : "FixedFunction";
                         });

}  // namespace
}  // namespace models::testing
