// Vectors, matrices and quaternions for a left-handed, y-up world.
// Matrices act on row vectors (p' = p × M), so A × B applies A first.
// Projections map view-space depth to [0, 1] between the near and far planes.
#pragma once

#include <optional>

namespace platform {

struct Vector2 {
    float x = 0, y = 0;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

// m[row][column]; the translation is row 3.
struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// A screen rectangle in pixels and the depth range that projected z is mapped to.
struct Viewport {
    float x = 0, y = 0, width = 0, height = 0, minZ = 0, maxZ = 1;
};

inline constexpr float PI = 3.14159265358979323846f;

// --- Vector arithmetic -------------------------------------------------------

inline Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
inline Vector2 operator*(float s, Vector2 a) { return a * s; }

inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3 operator*(float s, Vector3 a) { return a * s; }
inline Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline Vector3& operator+=(Vector3& a, Vector3 b) { return a = a + b; }
inline Vector3& operator-=(Vector3& a, Vector3 b) { return a = a - b; }
inline Vector3& operator*=(Vector3& a, float s) { return a = a * s; }

inline Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline Vector4 operator*(float s, Vector4 a) { return a * s; }

float Dot(Vector2 a, Vector2 b);
float Dot(Vector3 a, Vector3 b);
float Dot(Vector4 a, Vector4 b);
Vector3 Cross(Vector3 a, Vector3 b);
float Length(Vector2 v);
float Length(Vector3 v);
float Length(Vector4 v);
float LengthSq(Vector3 v);
// A zero vector stays zero rather than turning into NaNs.
Vector2 Normalize(Vector2 v);
Vector3 Normalize(Vector3 v);
Vector4 Normalize(Vector4 v);
Vector2 Lerp(Vector2 a, Vector2 b, float t);
Vector3 Lerp(Vector3 a, Vector3 b, float t);
Vector4 Lerp(Vector4 a, Vector4 b, float t);

// --- Matrices ----------------------------------------------------------------

Matrix MatrixIdentity();
Matrix Multiply(const Matrix& a, const Matrix& b);
inline Matrix operator*(const Matrix& a, const Matrix& b) { return Multiply(a, b); }
Matrix MatrixTranspose(const Matrix& m);
float MatrixDeterminant(const Matrix& m);
// Empty when the matrix is singular; the determinant is written either way.
std::optional<Matrix> MatrixInverse(const Matrix& m, float* determinant = nullptr);

Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
// A positive angle turns y toward z about x, z toward x about y and x toward y about z.
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
Matrix MatrixRotationAxis(Vector3 axis, float angle);
// Roll about z first, then pitch about x, then yaw about y.
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix MatrixRotationQuaternion(Quaternion q);

Matrix MatrixLookAtLH(Vector3 eye, Vector3 at, Vector3 up);
// w and h are the size of the view volume at the near plane.
Matrix MatrixPerspectiveLH(float w, float h, float zn, float zf);
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf);
Matrix MatrixPerspectiveOffCenterLH(float l, float r, float b, float t, float zn, float zf);

// Point: w = 1 and the result is divided by its w.
Vector3 TransformCoord(Vector3 v, const Matrix& m);
// Direction: the translation row is ignored.
Vector3 TransformNormal(Vector3 v, const Matrix& m);
Vector4 Transform(Vector4 v, const Matrix& m);
Vector4 Transform(Vector3 v, const Matrix& m);

// World point to viewport pixels (x, y) and viewport depth (z).
Vector3 Vec3Project(Vector3 v, const Viewport& viewport, const Matrix& projection, const Matrix& view,
                    const Matrix& world);
// The reverse of Vec3Project; empty when world × view × projection is singular.
std::optional<Vector3> Vec3Unproject(Vector3 v, const Viewport& viewport, const Matrix& projection,
                                     const Matrix& view, const Matrix& world);

// --- Quaternions -------------------------------------------------------------

float Dot(Quaternion a, Quaternion b);
float Length(Quaternion q);
Quaternion QuaternionNormalize(Quaternion q);
Quaternion QuaternionConjugate(Quaternion q);
// The rotation a followed by the rotation b, like Multiply for matrices.
Quaternion QuaternionMultiply(Quaternion a, Quaternion b);
Quaternion QuaternionRotationAxis(Vector3 axis, float angle);
Quaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll);
// The rotation part of m, which must be orthonormal for a meaningful result.
Quaternion QuaternionRotationMatrix(const Matrix& m);
// Spherical interpolation along the shorter arc.
Quaternion QuaternionSlerp(Quaternion a, Quaternion b, float t);

// --- Shared helpers of the frame step ------------------------------------------

// Exponential approach of current to target with time constant tau over dt seconds.
float SmoothApproach(float current, float target, float tau, float dt);
Vector3 SmoothApproach(Vector3 current, Vector3 target, float tau, float dt);
float SmoothStep(float edge0, float edge1, float x);
// 0 … 255 window: rises over (a, b), full over (b, c), falls over (c, d); 0 at b and c exactly.
int Trapezoid(float a, float b, float c, float d, float x);
Vector3 SafeNormalize(float x, float y, float z);
Vector3 SafeNormalize(Vector3 v);

}  // namespace platform
