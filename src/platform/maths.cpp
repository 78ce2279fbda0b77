/*
 * Vector, matrix and quaternion arithmetic, with a few easing curves at the end. Vectors are rows
 * multiplied from the left, so a product of matrices applies its left factor first and translation
 * sits in row 3. The matrix builders start from a default Matrix, which is the identity, and set
 * only the entries that differ. Rotations can go through quaternions or matrices; both use the
 * same direction and order. Projection and its reverse combine the world, view and projection
 * matrices in that order. The functions keep no state between calls.
 */
#include "platform/maths.h"

#include <cmath>

namespace platform {

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The order matters: x cross y gives z, while y cross x gives -z.
Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(Vector2 v) { return std::sqrt(Dot(v, v)); }
float Length(Vector3 v) { return std::sqrt(Dot(v, v)); }
float Length(Vector4 v) { return std::sqrt(Dot(v, v)); }
float LengthSq(Vector3 v) { return Dot(v, v); }

// The test also fails for a NaN length, so such a vector gives Vector2{} just as a zero one does.
// The other two overloads work alike.
Vector2 Normalize(Vector2 v) {
    float length = Length(v);
    return length > 0 ? v * (1 / length) : Vector2{};
}

Vector3 Normalize(Vector3 v) {
    float length = Length(v);
    return length > 0 ? v * (1 / length) : Vector3{};
}

Vector4 Normalize(Vector4 v) {
    float length = Length(v);
    return length > 0 ? v * (1 / length) : Vector4{};
}

// t is not clamped: from 2 to 6, t = 0.25 gives 3 and t = 1.5 runs on to 8.
Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
Vector4 Lerp(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }

Matrix MatrixIdentity() { return Matrix{}; }

// The result applies a first, then b. Scaling by 2 and then moving by 1 takes x = 3 to 7; with the
// factors swapped it becomes 8.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    // Row by row, each a sum of b's rows scaled: four independent lanes the compiler
    // turns into vector operations (every frame walks the car's frames with it).
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        float row[4];
        for (int j = 0; j < 4; ++j) row[j] = a.m[i][0] * b.m[0][j];
        for (int k = 1; k < 4; ++k)
            for (int j = 0; j < 4; ++j) row[j] += a.m[i][k] * b.m[k][j];
        for (int j = 0; j < 4; ++j) r.m[i][j] = row[j];
    }
    return r;
}

Matrix MatrixTranspose(const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
    }
    return r;
}

namespace {

// The adjugate (transposed cofactors) in double precision, so that the inverse of a
// well-conditioned float matrix is exact to float precision.
struct Adjugate {
    // Not yet divided by the determinant, so it exists for singular matrices too.
    double a[4][4];
    double determinant;
};

// The source is flattened row by row, so m[6] is row 1, column 2. Each inv entry is a signed 3 × 3
// determinant, stored already transposed: inv[4] is the cofactor of m[1].
Adjugate ComputeAdjugate(const Matrix& src) {
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = src.m[i / 4][i % 4];
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    Adjugate r;
    for (int i = 0; i < 16; ++i) r.a[i / 4][i % 4] = inv[i];
    // Expansion along the first row; its cofactors stand in the first column of the transposed
    // result.
    r.determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    return r;
}

}  // namespace

float MatrixDeterminant(const Matrix& m) { return static_cast<float>(ComputeAdjugate(m).determinant); }

// The determinant, if asked for, is written even when no inverse is returned. For a scaling by (2,
// 4, 1) it is 8, and the first entry of the inverse is 4 / 8 = 0.5.
std::optional<Matrix> MatrixInverse(const Matrix& m, float* determinant) {
    Adjugate adj = ComputeAdjugate(m);
    if (determinant) *determinant = static_cast<float>(adj.determinant);
    // Tested in double precision, so a determinant that would round to 0 as a float can still give
    // an inverse.
    if (adj.determinant == 0 || !std::isfinite(adj.determinant)) return std::nullopt;
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double value = adj.a[i][j] / adj.determinant;
            // A determinant far below float range leaves entries that no float can hold.
            if (!std::isfinite(static_cast<float>(value))) return std::nullopt;
            r.m[i][j] = static_cast<float>(value);
        }
    }
    return r;
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix MatrixScaling(float x, float y, float z) {
    Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

// Angles are in radians. A positive quarter turn takes the y axis to z here, z to x in
// MatrixRotationY, and x to y in MatrixRotationZ.
Matrix MatrixRotationX(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    Matrix r;
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

Matrix MatrixRotationY(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    Matrix r;
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix MatrixRotationZ(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    Matrix r;
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// The axis need not have unit length, as it is normalized on the way. A zero axis gives the
// identity.
Matrix MatrixRotationAxis(Vector3 axis, float angle) {
    return MatrixRotationQuaternion(QuaternionRotationAxis(axis, angle));
}

// Applied from left to right: roll about z, then pitch about x, then yaw about y.
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
    return MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw);
}

// Expects a unit quaternion; another length would not give a pure rotation. Since only products of
// two components occur, q and -q give the same matrix. For a quarter turn about z, z * z and z * w
// are both 0.5, so row 0 becomes (0, 1, 0), as in MatrixRotationZ.
Matrix MatrixRotationQuaternion(Quaternion q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    Matrix r;
    r.m[0][0] = 1 - 2 * (yy + zz);
    r.m[0][1] = 2 * (xy + zw);
    r.m[0][2] = 2 * (xz - yw);
    r.m[1][0] = 2 * (xy - zw);
    r.m[1][1] = 1 - 2 * (xx + zz);
    r.m[1][2] = 2 * (yz + xw);
    r.m[2][0] = 2 * (xz + yw);
    r.m[2][1] = 2 * (yz - xw);
    r.m[2][2] = 1 - 2 * (xx + yy);
    return r;
}

// The camera's axes fill the columns, which is the inverse of its rotation, and row 3 then brings
// the eye to the origin. With the eye at (0, 0, -5) looking at the origin, m[3][2] is 5, so the
// origin lies at depth 5.
Matrix MatrixLookAtLH(Vector3 eye, Vector3 at, Vector3 up) {
    Vector3 zaxis = Normalize(at - eye);
    // up must not be parallel to the viewing direction, or this cross product is zero and the y
    // axis vanishes with it.
    Vector3 xaxis = Normalize(Cross(up, zaxis));
    Vector3 yaxis = Cross(zaxis, xaxis);
    Matrix r;
    r.m[0][0] = xaxis.x;
    r.m[0][1] = yaxis.x;
    r.m[0][2] = zaxis.x;
    r.m[1][0] = xaxis.y;
    r.m[1][1] = yaxis.y;
    r.m[1][2] = zaxis.y;
    r.m[2][0] = xaxis.z;
    r.m[2][1] = yaxis.z;
    r.m[2][2] = zaxis.z;
    r.m[3][0] = -Dot(xaxis, eye);
    r.m[3][1] = -Dot(yaxis, eye);
    r.m[3][2] = -Dot(zaxis, eye);
    return r;
}

// w and h measure the view window on the near plane, not at unit distance.
Matrix MatrixPerspectiveLH(float w, float h, float zn, float zf) {
    return MatrixPerspectiveOffCenterLH(-w / 2, w / 2, -h / 2, h / 2, zn, zf);
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    // A field of view of 90 degrees with zn = 1 gives a window 2 high.
    float h = 2 * zn * std::tan(fovY / 2);
    return MatrixPerspectiveLH(h * aspect, h, zn, zf);
}

Matrix MatrixPerspectiveOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    Matrix p;
    p.m[0][0] = 2 * zn / (r - l);
    p.m[1][1] = 2 * zn / (t - b);
    p.m[2][0] = (l + r) / (l - r);
    p.m[2][1] = (t + b) / (b - t);
    p.m[2][2] = zf / (zf - zn);
    // Copies z into w, which makes the later division shrink distant points; the identity's 1 in
    // m[3][3] has to be cleared for that.
    p.m[2][3] = 1;
    p.m[3][2] = zn * zf / (zn - zf);
    p.m[3][3] = 0;
    return p;
}

Vector4 Transform(Vector4 v, const Matrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

Vector4 Transform(Vector3 v, const Matrix& m) { return Transform(Vector4{v.x, v.y, v.z, 1}, m); }

Vector3 TransformCoord(Vector3 v, const Matrix& m) {
    Vector4 r = Transform(v, m);
    // A point with w = 0 has no finite position and comes out as (0, 0, 0) instead of dividing by
    // zero.
    float inv = r.w != 0 ? 1 / r.w : 0;
    return {r.x * inv, r.y * inv, r.z * inv};
}

// With w = 0 the translation row drops out. The result is not normalized, so a scaling changes its
// length.
Vector3 TransformNormal(Vector3 v, const Matrix& m) {
    Vector4 r = Transform(Vector4{v.x, v.y, v.z, 0}, m);
    return {r.x, r.y, r.z};
}

Vector3 Vec3Project(Vector3 v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                    const Matrix& world) {
    Vector3 ndc = TransformCoord(v, world * view * projection);
    // y is flipped because the viewport counts downwards: in an 800 × 600 viewport at the origin,
    // (0, 0) lands on (400, 300) and y = 1 on the top edge.
    return {vp.x + (1 + ndc.x) * vp.width / 2, vp.y + (1 - ndc.y) * vp.height / 2,
            vp.minZ + ndc.z * (vp.maxZ - vp.minZ)};
}

// Undoes Vec3Project by inverting the whole product at once, so it fails when any of the three
// matrices is singular.
std::optional<Vector3> Vec3Unproject(Vector3 v, const Viewport& vp, const Matrix& projection,
                                     const Matrix& view, const Matrix& world) {
    std::optional<Matrix> inverse = MatrixInverse(world * view * projection);
    if (!inverse || vp.width == 0 || vp.height == 0) return std::nullopt;
    // A flat depth range carries no depth: such points are placed on the near plane.
    float depth = vp.maxZ != vp.minZ ? (v.z - vp.minZ) / (vp.maxZ - vp.minZ) : 0;
    // The inverse of the viewport mapping: (400, 300) in an 800 × 600 viewport at the origin
    // returns to (0, 0).
    Vector3 ndc{(v.x - vp.x) * 2 / vp.width - 1, 1 - (v.y - vp.y) * 2 / vp.height, depth};
    return TransformCoord(ndc, *inverse);
}

float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
float Length(Quaternion q) { return std::sqrt(Dot(q, q)); }

Quaternion QuaternionNormalize(Quaternion q) {
    float length = Length(q);
    // A zero quaternion stays zero; it does not become the identity, whose w is 1.
    if (length == 0) return {0, 0, 0, 0};
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// This is the reverse rotation only for a unit quaternion, since the length is not divided out.
Quaternion QuaternionConjugate(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }

Quaternion QuaternionMultiply(Quaternion a, Quaternion b) {
    // Rotating by a and then by b is the Hamilton product b · a.
    return {b.w * a.x + a.w * b.x + (b.y * a.z - b.z * a.y),
            b.w * a.y + a.w * b.y + (b.z * a.x - b.x * a.z),
            b.w * a.z + a.w * b.z + (b.x * a.y - b.y * a.x),
            b.w * a.w - (b.x * a.x + b.y * a.y + b.z * a.z)};
}

Quaternion QuaternionRotationAxis(Vector3 axis, float angle) {
    Vector3 n = Normalize(axis);
    float s = std::sin(angle / 2);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle / 2)};
}

// The product of the three half-angle quaternions written out, in the same order as
// MatrixRotationYawPitchRoll: roll, pitch, yaw.
Quaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll) {
    float sy = std::sin(yaw / 2), cy = std::cos(yaw / 2);
    float sp = std::sin(pitch / 2), cp = std::cos(pitch / 2);
    float sr = std::sin(roll / 2), cr = std::cos(roll / 2);
    return {cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
            cy * cp * cr + sy * sp * sr};
}

// Expects a pure rotation in the upper 3 × 3 part; scaling would distort the result. Each branch
// first derives one component from the diagonal and divides by four times it, so the choice of
// branch keeps that divisor well away from zero.
Quaternion QuaternionRotationMatrix(const Matrix& mat) {
    const auto& m = mat.m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1) * 2;
        q = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, s / 4};
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        float s = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2;
        q = {s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] - m[2][1]) / s};
    } else if (m[1][1] >= m[2][2]) {
        float s = std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2;
        q = {(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s};
    } else {
        float s = std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2;
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[0][1] - m[1][0]) / s};
    }
    return q;
}

// Expects unit quaternions. At t = 0 it gives a, at t = 1 the rotation of b.
Quaternion QuaternionSlerp(Quaternion a, Quaternion b, float t) {
    float cosine = Dot(a, b);
    // b and -b are the same rotation; flipping the sign takes the shorter way round.
    if (cosine < 0) {
        cosine = -cosine;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float ka = 1 - t, kb = t;
    // Close quaternions fall back to a straight blend, where sin θ would lose all precision.
    if (cosine < 0.9999f) {
        float theta = std::acos(cosine);
        float sine = std::sin(theta);
        ka = std::sin((1 - t) * theta) / sine;
        kb = std::sin(t * theta) / sine;
    }
    return {ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z, ka * a.w + kb * b.w};
}

// The remaining distance shrinks exponentially, so two steps of dt / 2 end where one step of dt
// does, whatever the frame rate. After dt = tau about 13.5 % is left: from 0 towards 10 it reaches
// about 8.65.
float SmoothApproach(float current, float target, float tau, float dt) {
    // Written as a negation so that a NaN tau also jumps to the target, as zero and negative ones
    // do.
    if (!(tau > 0)) return target;
    return target + (current - target) * std::exp(-2 * dt / tau);
}

Vector3 SmoothApproach(Vector3 current, Vector3 target, float tau, float dt) {
    if (!(tau > 0)) return target;
    return target + (current - target) * std::exp(-2 * dt / tau);
}

// The two early returns leave no division by zero when the edges coincide: the curve is then a
// plain step. Between 0 and 1, x = 0.25 gives 0.0625 * 2.5 = 0.15625.
float SmoothStep(float edge0, float edge1, float x) {
    if (x < edge0) return 0;
    if (x >= edge1) return 1;
    float s = (x - edge0) / (edge1 - edge0);
    return s * s * (3 - 2 * s);
}

int Trapezoid(float a, float b, float c, float d, float x) {
    if (x < a || x > d) return 0;
    if (b < x && x < c) return 255;
    // The cast drops the fraction, so halfway up the ramp 127.5 becomes 127. The falling ramp
    // below mirrors this curve.
    if (a < x && x < b) return static_cast<int>(SmoothStep(a, b, x) * 255);
    if (c < x && x < d) return static_cast<int>((1 - SmoothStep(c, d, x)) * 255);
    return 0;
}

Vector3 SafeNormalize(float x, float y, float z) { return SafeNormalize(Vector3{x, y, z}); }

Vector3 SafeNormalize(Vector3 v) {
    float length = Length(v);
    if (length == 0) return {};
    return v / length;
}

}  // namespace platform
