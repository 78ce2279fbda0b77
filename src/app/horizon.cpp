#include "app/horizon.h"

#include <cmath>

using platform::Quaternion;
using platform::Vector3;

std::optional<Quaternion> HorizonTarget(const platform::Matrix& car) {
    const auto& C = car.m;
    const Vector3 F = platform::SafeNormalize(C[2][0], 0, C[2][2]);
    const Vector3 S = platform::SafeNormalize(F.z, 0, -F.x);
    const float k = C[1][0] * S.x + C[1][1] * S.y + C[1][2] * S.z;
    const float m = C[1][0] * F.x + C[1][1] * F.y + C[1][2] * F.z;
    const Vector3 A = C[1][1] > 0 ? Vector3{k, C[1][1], -m} : Vector3{-k, C[1][1], m};
    const Vector3 U = platform::SafeNormalize(A);
    const Vector3 T = platform::SafeNormalize(0, -U.z, U.y);
    if (platform::LengthSq(T) == 0) return std::nullopt;
    return platform::QuaternionRotationMatrix(platform::MatrixLookAtLH({0, 0, 0}, T, U));
}

void UpdateHorizon(Quaternion& state, platform::Matrix& horizonRoot, const platform::Matrix& car, float elapsed) {
    // A degenerate look-at would read as a half turn and flip the ball: keep its attitude.
    if (const auto target = HorizonTarget(car)) state = platform::QuaternionSlerp(state, *target, 10 * elapsed);
    // From the zero start the slerp is a scaled rotation; only its direction is an attitude.
    const float length = platform::Length(state);
    if (length == 0) return;
    const platform::Matrix rotation = platform::MatrixRotationQuaternion(
        {state.x / length, state.y / length, state.z / length, state.w / length});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) horizonRoot.m[row][column] = rotation.m[row][column];
}

bool BallShowsSame(const platform::Matrix& drawn, const platform::Matrix& now, const platform::PixelRect& shown) {
    // Between two rotations a unit vector moves by at most the chord of the turn between
    // them, which is the Frobenius norm of their difference over the square root of two.
    float squares = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const float d = now.m[row][column] - drawn.m[row][column];
            squares += d * d;
        }
    // No point of the ball lies farther from its centre than half the rectangle's diagonal.
    const float reach = 0.5f * std::hypot(float(shown.Width()), float(shown.Height()));
    return std::sqrt(squares * 0.5f) * reach < 0.25f;
}
