// The artificial horizon follows the car's lean and never flips on a degenerate attitude.
#include <gtest/gtest.h>

#include <cmath>

#include "app/horizon.h"

namespace {

using platform::Matrix;
using platform::Vector3;

// Runs the horizon long enough to settle and returns the ball's rotation.
Matrix Settled(const Matrix& car) {
    platform::Quaternion state{0, 0, 0, 0};
    Matrix ball;
    for (int i = 0; i < 200; ++i) UpdateHorizon(state, ball, car, 1.0f / 60);
    return ball;
}

TEST(Horizon, ALevelCarShowsALevelHorizon) {
    const Matrix ball = Settled(platform::MatrixRotationY(1.2f));  // heading does not matter
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(ball.m[r][c], r == c ? 1 : 0, 1e-4) << r << c;
}

TEST(Horizon, TheBallRollsAgainstTheCarsBankAndPitchesWithItsNose) {
    struct Case {
        Matrix car;
        Vector3 expectedUp;  // the ball's up axis in view space
    };
    const float a = 0.4f;
    const Case cases[] = {
        // Banked right (rolled about its forward axis): the horizon tilts the other way.
        {platform::MatrixRotationZ(-a), {-std::sin(a), std::cos(a), 0}},
        {platform::MatrixRotationZ(a), {std::sin(a), std::cos(a), 0}},
        // Nose up (pitched about its right axis): the ball's top turns towards the viewer.
        {platform::MatrixRotationX(-a), {0, std::cos(a), -std::sin(a)}},
    };
    for (const Case& c : cases) {
        const Matrix ball = Settled(c.car);
        const Vector3 up = platform::TransformNormal({0, 1, 0}, ball);
        EXPECT_NEAR(up.x, c.expectedUp.x, 1e-3);
        EXPECT_NEAR(up.y, c.expectedUp.y, 1e-3);
        EXPECT_NEAR(up.z, c.expectedUp.z, 1e-3);
    }
}

TEST(Horizon, TheFirstFrameGivesARotationNotAScaledOne) {
    platform::Quaternion state{0, 0, 0, 0};
    Matrix ball;
    UpdateHorizon(state, ball, platform::MatrixRotationZ(0.3f), 1.0f / 60);
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(platform::Length(Vector3{ball.m[r][0], ball.m[r][1], ball.m[r][2]}), 1, 1e-5);
}

TEST(Horizon, ACarPointingStraightUpKeepsTheLastAttitude) {
    platform::Quaternion state{0, 0, 0, 0};
    Matrix ball;
    for (int i = 0; i < 100; ++i) UpdateHorizon(state, ball, platform::MatrixRotationZ(0.3f), 1.0f / 60);
    const Matrix before = ball;
    Matrix noseUp;  // right stays, up points back, forward points up
    noseUp.m[1][1] = 0;
    noseUp.m[1][2] = -1;
    noseUp.m[2][1] = 1;
    noseUp.m[2][2] = 0;
    EXPECT_FALSE(HorizonTarget(noseUp).has_value());
    UpdateHorizon(state, ball, noseUp, 1.0f / 60);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(ball.m[r][c], before.m[r][c]);
}

}  // namespace
