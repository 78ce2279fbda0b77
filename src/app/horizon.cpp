#include "app/horizon.h"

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
