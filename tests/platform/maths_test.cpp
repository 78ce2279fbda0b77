/*
 * Checks the vector, matrix, quaternion, camera and easing functions against values worked by
 * hand, round trips and a separate rotation formula. The expected values fix the conventions:
 * vectors are rows multiplied from the left, translation sits in row 3, the left factor of a
 * product acts first, and the frame is left-handed. Many tests run a table of named cases, where
 * SCOPED_TRACE puts the failing case's name into the message. Later tests build on functions
 * checked earlier, so the first failure in the file is the best place to start looking.
 */
#include "platform/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace platform {
namespace {

// An absolute tolerance, about 84 float steps at 1. Tests whose values reach the hundreds, or that
// go through an inverse, pass a wider one.
constexpr float kTol = 1e-5f;

// The tolerance is absolute and per component. A NaN in the result fails too, because no
// comparison with it holds.
void ExpectNear(Vector3 actual, Vector3 expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// The checks are non-fatal, so one run reports each wrong element with its row and column, which
// helps tell a transposed matrix from a wrong one.
void ExpectNear(const Matrix& actual, const Matrix& expected, float tol = kTol) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tol) << "at [" << i << "][" << j << "]";
        }
    }
}

// The same rotation as a quaternion up to its sign.
void ExpectSameRotation(Quaternion actual, Quaternion expected, float tol = kTol) {
    // q and −q turn a vector alike. A negative dot product means the two lie on opposite sides, so
    // the expected one is flipped: for (0, 0, 0, −1) against (0, 0, 0, 1) the dot is −1 and the
    // comparison passes.
    float sign = Dot(actual, expected) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x, sign * expected.x, tol);
    EXPECT_NEAR(actual.y, sign * expected.y, tol);
    EXPECT_NEAR(actual.z, sign * expected.z, tol);
    EXPECT_NEAR(actual.w, sign * expected.w, tol);
}

// Rodrigues' formula: an independent way to turn v about the unit axis k. In a
// left-handed frame it turns y toward z about x, as the matrices must.
Vector3 Rodrigues(Vector3 v, Vector3 k, float angle) {
    // The formula holds only for a unit axis, and callers pass axes such as (1, 2, 3).
    k = Normalize(k);
    float c = std::cos(angle), s = std::sin(angle);
    // For a quarter turn of y about x, c is 0, s is 1 and the dot product is 0, which leaves
    // Cross(x, y) = z.
    return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1 - c));
}

const Vector3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

TEST(MathsVectors, BasicOperations) {
    ExpectNear(Cross(kX, kY), kZ);
    ExpectNear(Cross(kY, kZ), kX);
    EXPECT_FLOAT_EQ(Dot(Vector3{1, 2, 3}, Vector3{4, -5, 6}), 12);
    EXPECT_FLOAT_EQ(Length(Vector3{2, 3, 6}), 7);
    ExpectNear(Normalize(Vector3{0, 3, 4}), {0, 0.6f, 0.8f});
    // A zero vector has to come back as zero; dividing by its length would give NaN and fail here.
    ExpectNear(Normalize(Vector3{}), {});
    // A quarter of the way per component: 10 + 0.25 · 10 = 12.5 and −2 + 0.25 · 4 = −1.
    ExpectNear(Lerp(Vector3{0, 10, -2}, Vector3{4, 20, 2}, 0.25f), {1, 12.5f, -1});
}

// The axis (1, 1, 0) is passed without unit length, so MatrixRotationAxis has to normalise it. A
// half turn sends v to 2(k·v)k − v; for x that is (1, 1, 0) − (1, 0, 0) = y.
TEST(MathsRotation, QuarterTurnsFollowTheLeftHandedRule) {
    struct Case {
        const char* name;
        Matrix rotation;
        Vector3 input, expected;
    } cases[] = {
        {"x turns y to z", MatrixRotationX(PI / 2), kY, kZ},
        {"y turns z to x", MatrixRotationY(PI / 2), kZ, kX},
        {"z turns x to y", MatrixRotationZ(PI / 2), kX, kY},
        {"negative y turns x to z", MatrixRotationY(-PI / 2), kX, kZ},
        {"axis (1,1,0) half turn swaps x and y", MatrixRotationAxis({1, 1, 0}, PI), kX, kY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(TransformNormal(c.input, c.rotation), c.expected);
        // A pure rotation has no translation and leaves w at 1, so points and directions must come
        // out the same.
        ExpectNear(TransformCoord(c.input, c.rotation), c.expected);
    }
}

TEST(MathsRotation, AxisAndQuaternionAgreeWithRodrigues) {
    // The first two axes have lengths of about 3.74 and 0.95, so both the matrix and the
    // quaternion function must normalise the axis themselves.
    const Vector3 axes[] = {{1, 2, 3}, {-0.3f, 0.1f, 0.9f}, kY};
    const float angles[] = {0.3f, -1.7f, 2.9f};
    const Vector3 v{0.7f, -1.1f, 2.3f};
    for (Vector3 axis : axes) {
        for (float angle : angles) {
            Vector3 expected = Rodrigues(v, axis, angle);
            ExpectNear(TransformNormal(v, MatrixRotationAxis(axis, angle)), expected);
            ExpectNear(TransformNormal(v, MatrixRotationQuaternion(QuaternionRotationAxis(axis, angle))),
                       expected);
        }
    }
}

TEST(MathsRotation, YawPitchRollRollsThenPitchesThenYaws) {
    const float yaw = 0.8f, pitch = -0.5f, roll = 1.3f;
    const Vector3 points[] = {kX, kY, kZ, {0.2f, -0.9f, 0.4f}};
    Matrix m = MatrixRotationYawPitchRoll(yaw, pitch, roll);
    Matrix fromQuaternion = MatrixRotationQuaternion(QuaternionRotationYawPitchRoll(yaw, pitch, roll));
    for (Vector3 p : points) {
        // Read from the inside out: roll about z, then pitch about x, then yaw about y, each about
        // the fixed axes. The three angles differ and none is zero, so another order or a swapped
        // argument gives other points.
        Vector3 expected = Rodrigues(Rodrigues(Rodrigues(p, kZ, roll), kX, pitch), kY, yaw);
        ExpectNear(TransformNormal(p, m), expected);
        ExpectNear(TransformNormal(p, fromQuaternion), expected);
    }
    // Pure yaw turns the forward axis z toward x.
    ExpectNear(TransformNormal(kZ, MatrixRotationYawPitchRoll(PI / 2, 0, 0)), kX);
}

// The trace of a rotation matrix is 1 + 2·cos(angle). The general case has about 1.9, while each
// half turn has −1 and w near 0, so the quaternion must be recovered from the largest diagonal
// element, a different one for x, y and z. The last case has a trace near −0.98 and three equal
// diagonal elements, which tests the tie.
TEST(MathsQuaternion, MatrixRoundTripCoversEveryBranch) {
    struct Case {
        const char* name;
        Quaternion q;
    } cases[] = {
        {"identity (positive trace)", {0, 0, 0, 1}},
        {"general", QuaternionRotationAxis({1, -2, 0.5f}, 1.1f)},
        {"half turn about x", QuaternionRotationAxis(kX, PI)},
        {"half turn about y", QuaternionRotationAxis(kY, PI)},
        {"half turn about z", QuaternionRotationAxis(kZ, PI)},
        {"near half turn about (1,1,1)", QuaternionRotationAxis({1, 1, 1}, 3.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At a half turn w is close to 0 and either sign of the quaternion is a right answer,
        // hence the comparison up to sign.
        ExpectSameRotation(QuaternionRotationMatrix(MatrixRotationQuaternion(c.q)), c.q);
    }
}

TEST(MathsQuaternion, MultiplyAppliesTheFirstRotationFirst) {
    Quaternion a = QuaternionRotationAxis({1, 0.5f, 0}, 0.9f);
    Quaternion b = QuaternionRotationAxis({0, 1, -2}, -1.4f);
    // The axes are not parallel, so the two rotations do not commute and a swapped operand order
    // in either product shows up.
    ExpectNear(MatrixRotationQuaternion(QuaternionMultiply(a, b)),
               MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b));
    // x then y quarter turns send y to z, then z to x.
    Quaternion xy = QuaternionMultiply(QuaternionRotationAxis(kX, PI / 2), QuaternionRotationAxis(kY, PI / 2));
    // The opposite order would leave y where it is in the y turn and then send it to z, so this
    // check tells the two orders apart.
    ExpectNear(TransformNormal(kY, MatrixRotationQuaternion(xy)), kX);
}

TEST(MathsQuaternion, SlerpFollowsTheShorterArc) {
    // The expected values hold only if a default-constructed quaternion is the identity, (0, 0, 0,
    // 1).
    Quaternion identity{};
    struct Case {
        const char* name;
        Quaternion to;
        float t;
        Quaternion expected;
    } cases[] = {
        {"start", QuaternionRotationAxis(kY, PI / 2), 0, identity},
        {"end", QuaternionRotationAxis(kY, PI / 2), 1, QuaternionRotationAxis(kY, PI / 2)},
        {"halfway", QuaternionRotationAxis(kY, PI / 2), 0.5f, QuaternionRotationAxis(kY, PI / 4)},
        {"quarter", QuaternionRotationAxis(kZ, 2.0f), 0.25f, QuaternionRotationAxis(kZ, 0.5f)},
        // 270° one way is 90° the other: halfway must be −45°, not +135°.
        {"long way round", QuaternionRotationAxis(kY, 1.5f * PI), 0.5f, QuaternionRotationAxis(kY, -PI / 4)},
        {"nearly equal", QuaternionRotationAxis(kX, 1e-4f), 0.5f, QuaternionRotationAxis(kX, 5e-5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "nearly equal" case has w = cos(5e-5), which rounds to 1 in a float. An angle taken
        // from that dot product is 0, and dividing by its sine would give NaN, so close inputs
        // need another path.
        Quaternion r = QuaternionSlerp(identity, c.to, c.t);
        ExpectSameRotation(r, c.expected);
        // Blending the components without normalising would fail this: halfway to the 90° target
        // such a blend has length cos(22.5°), about 0.924.
        EXPECT_NEAR(Length(r), 1, kTol);
    }
    // The negated target is the same rotation and must give the same path.
    Quaternion q = QuaternionRotationAxis({1, 1, 0}, 2.5f);
    // The target's w is cos(1.25), about 0.315, so the negated one has a negative dot product with
    // the identity and has to be flipped before interpolating.
    Quaternion negated{-q.x, -q.y, -q.z, -q.w};
    ExpectSameRotation(QuaternionSlerp(identity, negated, 0.3f), QuaternionSlerp(identity, q, 0.3f));
}

TEST(MathsQuaternion, SlerpFromTheZeroQuaternionStaysFinite) {
    // A persistent attitude that starts as (0, 0, 0, 0) is slerped toward its target.
    Quaternion target = QuaternionRotationAxis(kX, 0.7f);
    // The zero quaternion has no direction, so the halfway result need not have unit length and is
    // normalised before it is compared. At t = 1 the start has no weight left and the target must
    // come back as it is.
    Quaternion r = QuaternionSlerp({0, 0, 0, 0}, target, 0.5f);
    for (float v : {r.x, r.y, r.z, r.w}) EXPECT_TRUE(std::isfinite(v));
    ExpectSameRotation(QuaternionNormalize(r), target);
    ExpectSameRotation(QuaternionSlerp({0, 0, 0, 0}, target, 1), target);
}

// The tiny scale has a determinant of 1e-6 but can be inverted, so a test for singular matrices
// must not reject it with a loose threshold.
TEST(MathsMatrix, InverseTimesMatrixIsIdentity) {
    struct Case {
        const char* name;
        Matrix m;
    } cases[] = {
        {"translation", MatrixTranslation(3, -4, 5)},
        {"rotation, scale and translation",
         MatrixScaling(2, 0.5f, 3) * MatrixRotationYawPitchRoll(0.3f, 1.2f, -0.4f) * MatrixTranslation(7, 8, -9)},
        {"look-at", MatrixLookAtLH({10, 20, -100}, {0, 5, 3}, kY)},
        {"projection", MatrixPerspectiveOffCenterLH(-0.3f, 0.5f, -0.2f, 0.4f, 3, 9999)},
        {"tiny scale", MatrixScaling(0.01f, 0.01f, 0.01f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Matrix> inverse = MatrixInverse(c.m);
        // Stops before an empty optional is dereferenced below; the remaining cases are then
        // skipped.
        ASSERT_TRUE(inverse);
        // Matrix{} is the identity here, and both orders of the product are checked against it.
        // The tolerance is wider because rounding errors grow with entries as large as the look-at
        // and projection matrices hold.
        ExpectNear(*inverse * c.m, Matrix{}, 1e-4f);
        ExpectNear(c.m * *inverse, Matrix{}, 1e-4f);
    }
}

TEST(MathsMatrix, DeterminantAndSingularMatrices) {
    float det = 0;
    ASSERT_TRUE(MatrixInverse(MatrixScaling(2, 3, 4) * MatrixRotationZ(0.7f), &det));
    // A rotation has determinant 1, so only the scales count: 2 · 3 · 4 = 24.
    EXPECT_NEAR(det, 24, 1e-4f);
    EXPECT_NEAR(MatrixDeterminant(MatrixScaling(-1, 1, 1)), -1, kTol);

    // Row 2 is the sum of rows 0 and 1.
    Matrix rankDeficient{{{1, 2, 3, 0}, {4, 5, 6, 0}, {5, 7, 9, 0}, {0, 0, 0, 1}}};
    // Matrix{{{0}}} sets the first element and zero-fills the rest, unlike Matrix{}, which is the
    // identity.
    const Matrix singular[] = {MatrixScaling(1, 0, 1), rankDeficient, Matrix{{{0}}}};
    for (const Matrix& m : singular) {
        // Preset to a value no singular matrix has, so the check below fails if MatrixInverse
        // returns without writing the determinant.
        det = 5;
        EXPECT_FALSE(MatrixInverse(m, &det));
        EXPECT_EQ(det, 0);
    }
}

TEST(MathsMatrix, TransposeAndTranslationRow) {
    Matrix m = MatrixTranslation(1, 2, 3);
    ExpectNear(TransformCoord({10, 20, 30}, m), {11, 22, 33});
    // A direction takes no translation, while the point above moves by (1, 2, 3).
    ExpectNear(TransformNormal({10, 20, 30}, m), {10, 20, 30});
    Matrix t = MatrixTranspose(m);
    // Row 3, which holds the translation, becomes column 3, so the x offset moves from m[3][0] to
    // m[0][3].
    EXPECT_EQ(t.m[0][3], 1);
    EXPECT_EQ(t.m[2][3], 3);
    EXPECT_EQ(t.m[3][0], 0);
    // Scaling then translating differs from translating then scaling.
    ExpectNear(TransformCoord({1, 1, 1}, MatrixScaling(2, 2, 2) * MatrixTranslation(1, 0, 0)), {3, 2, 2});
    // x goes (1 + 1) · 2 = 4 here, against 1 · 2 + 1 = 3 above.
    ExpectNear(TransformCoord({1, 1, 1}, MatrixTranslation(1, 0, 0) * MatrixScaling(2, 2, 2)), {4, 2, 2});
}

TEST(MathsCamera, LookAtPutsTheTargetOnThePositiveZAxis) {
    struct Case {
        const char* name;
        Vector3 eye, at, world, expected;
    } cases[] = {
        {"default camera, origin", {0, 0, -100}, {0, 0, 0}, {0, 0, 0}, {0, 0, 100}},
        {"default camera, right and up", {0, 0, -100}, {0, 0, 0}, {2, 3, 0}, {2, 3, 100}},
        {"aimed above the origin", {0, 0, -100}, {0, 10, 0}, {0, 10, 0}, {0, 0, std::sqrt(10100.0f)}},
        // Looking along +x with y up, the right-hand side is −z.
        {"looking along +x", {0, 0, 0}, {5, 0, 0}, {0, 0, -1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Near 100 neighbouring floats lie about 7.6e-6 apart, so the default tolerance would
        // leave room for hardly more than one rounding step.
        ExpectNear(TransformCoord(c.world, MatrixLookAtLH(c.eye, c.at, kY)), c.expected, 1e-4f);
    }
}

// Depth runs from 0 at the near plane to 1 at the far plane, but not evenly: zf/(zf − zn) · (1 −
// zn/z). With planes at 1 and 3, depth 0.5 falls at z = 1.5, since 1.5 · (1 − 1/1.5) = 0.5. The
// width and height given to the projection are measured at the near plane, so points on the far
// plane are scaled by zf/zn to stay on the edges.
TEST(MathsCamera, ProjectionsMapTheFrustumToUnitDepth) {
    const float zn = 3, zf = 9999;
    struct Case {
        const char* name;
        Matrix projection;
        Vector3 view, expected;
    } cases[] = {
        {"plain, near right edge", MatrixPerspectiveLH(1.5f, 1, zn, zf), {0.75f, 0, zn}, {1, 0, 0}},
        {"plain, far top-left corner", MatrixPerspectiveLH(1.5f, 1, zn, zf),
         {-0.75f * zf / zn, 0.5f * zf / zn, zf}, {-1, 1, 1}},
        {"plain, halfway in depth", MatrixPerspectiveLH(2, 2, 1, 3), {0, 0, 1.5f}, {0, 0, 0.5f}},
        {"off-centre, near bottom-left", MatrixPerspectiveOffCenterLH(0.2f, 0.6f, -0.4f, 0.1f, zn, zf),
         {0.2f, -0.4f, zn}, {-1, -1, 0}},
        {"off-centre, far top-right", MatrixPerspectiveOffCenterLH(0.2f, 0.6f, -0.4f, 0.1f, zn, zf),
         {0.6f * zf / zn, 0.1f * zf / zn, zf}, {1, 1, 1}},
        {"field of view 90°", MatrixPerspectiveFovLH(PI / 2, 2, 1, 100), {20, 10, 10}, {1, 1, 100.0f / 99 * 0.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected values need TransformCoord to divide by w, which a perspective projection
        // sets to the view depth.
        ExpectNear(TransformCoord(c.view, c.projection), c.expected, 1e-4f);
    }
}

// A square 1024-pixel screen seen from 100 units in front of the origin, with a near window of ±1
// at distance 3. A world point therefore lands at 512 + 512 · 3x/(z + 100) pixels across, and the
// camera tests derive their numbers from this.
struct VirtualScreen {
    Viewport viewport{0, 0, 1024, 1024, 0, 1};
    Matrix projection = MatrixPerspectiveOffCenterLH(-1, 1, -1, 1, 3, 9999);
    Matrix view = MatrixLookAtLH({0, 0, -100}, {0, 0, 0}, {0, 1, 0});
};

TEST(MathsCamera, ProjectsKnownPointsToKnownPixels) {
    VirtualScreen s;
    struct Case {
        const char* name;
        Vector3 world;
        float px, py;
    } cases[] = {
        {"origin at the centre", {0, 0, 0}, 512, 512},
        // Near plane 3 at distance 100: x = 100/3 reaches the right edge.
        {"right edge", {100.0f / 3, 0, 0}, 1024, 512},
        {"top edge", {0, 100.0f / 3, 0}, 512, 0},
        // A world unit at z 3 is 3/103 of the half width: about 15 pixels.
        {"one unit at z 3", {1, -1, 3}, 512 + 512 * 3.0f / 103, 512 + 512 * 3.0f / 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 p = Vec3Project(c.world, s.viewport, s.projection, s.view, Matrix{});
        EXPECT_NEAR(p.x, c.px, 1e-3f);
        // Pixel y grows downward while world y grows upward: the top edge is row 0, and y = −1
        // lands below the centre at about 526.9.
        EXPECT_NEAR(p.y, c.py, 1e-3f);
    }
    // A flat depth range of 1 to 1 puts every point at depth 1.
    Viewport flat{0, 0, 1024, 1024, 1, 1};
    EXPECT_FLOAT_EQ(Vec3Project({5, 6, 7}, flat, s.projection, s.view, Matrix{}).z, 1);
    // The world matrix is applied before the view.
    Vector3 moved = Vec3Project({0, 0, 0}, s.viewport, s.projection, s.view, MatrixTranslation(100.0f / 3, 0, 0));
    EXPECT_NEAR(moved.x, 1024, 1e-3f);
}

TEST(MathsCamera, UnprojectReversesProject) {
    VirtualScreen s;
    // The viewport is off the origin, not square and uses half the depth range, so a term left out
    // of the reverse mapping changes the result.
    Viewport offset{100, 50, 640, 480, 0.25f, 0.75f};
    Matrix world = MatrixRotationY(0.4f) * MatrixTranslation(2, -3, 1);
    const Vector3 points[] = {{0, 0, 0}, {10, -4, 30}, {-20, 15, 500}};
    for (Vector3 p : points) {
        Vector3 screen = Vec3Project(p, offset, s.projection, s.view, world);
        std::optional<Vector3> back = Vec3Unproject(screen, offset, s.projection, s.view, world);
        ASSERT_TRUE(back);
        // The tolerance follows the farthest point, at a view depth near 570. Depth is so
        // compressed there that one float step of the screen depth is worth about 0.013 world
        // units.
        ExpectNear(*back, p, 2e-2f);
    }
    // A world matrix that flattens x cannot be inverted, so there is no point to return.
    EXPECT_FALSE(Vec3Unproject({1, 2, 0.5f}, offset, s.projection, s.view, MatrixScaling(0, 1, 1)));
}

// The gap to the target shrinks by exp(−2 · dt / tau): with tau 1 and dt 0.5 the factor is
// exp(−1), with tau 2 and dt 2 it is exp(−2). A tau of zero or less must be caught before the
// division.
TEST(MathsHelpers, SmoothApproach) {
    struct Case {
        float current, target, tau, dt, expected;
    } cases[] = {
        {10, 0, 1, 0.5f, 10 * std::exp(-1.0f)},
        {0, 4, 2, 2, 4 - 4 * std::exp(-2.0f)},
        {3, 7, 0, 0.1f, 7},    // no time constant: jump to the target
        {3, 7, -1, 0.1f, 7},
        {3, 7, 0.5f, 0, 3},    // no time passes
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SmoothApproach(c.current, c.target, c.tau, c.dt), c.expected, kTol)
            << "tau " << c.tau << " dt " << c.dt;
    }
    float f = std::exp(-1.0f);
    // Each component closes its own gap by the same factor; z starts 4 below its target, hence 2 −
    // 4f.
    ExpectNear(SmoothApproach(Vector3{10, 0, -2}, Vector3{0, 4, 2}, 1, 0.5f), {10 * f, 4 - 4 * f, 2 - 4 * f});
    ExpectNear(SmoothApproach(Vector3{10, 0, -2}, Vector3{0, 4, 2}, 0, 0.5f), {0, 4, 2});
}

// Between the edges the value is t²(3 − 2t): at 1.5 in 1..3, t is 0.25 and 0.0625 · 2.5 = 0.15625.
// Equal edges would divide by zero, so they act as a step that is already 1 at the edge itself.
TEST(MathsHelpers, SmoothStepEdges) {
    struct Case {
        float e0, e1, x, expected;
    } cases[] = {
        {1, 3, 0.5f, 0}, {1, 3, 1, 0},      {1, 3, 2, 0.5f},  {1, 3, 1.5f, 0.15625f},
        {1, 3, 3, 1},    {1, 3, 10, 1},     {2, 2, 1.9f, 0},  {2, 2, 2, 1},  // equal edges: a step
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SmoothStep(c.e0, c.e1, c.x), c.expected) << c.e0 << ".." << c.e1 << " at " << c.x;
    }
}

// The value rises from a to b, holds 255 up to c and falls to d. The comparisons are strict, so
// landing exactly on any of the four gives 0, even between a ramp and the plateau: 2 and 3 give 0
// while 2.5 gives 255. With a equal to b there is no rise, and 0.001 is already at 255.
TEST(MathsHelpers, TrapezoidEdgeRules) {
    struct Case {
        float a, b, c, d, x;
        int expected;
    } cases[] = {
        // The intro window: full strictly inside (0, 14.5), zero at both ends of it.
        {0, 0, 14.5f, 15.5f, -1, 0},
        {0, 0, 14.5f, 15.5f, 0, 0},
        {0, 0, 14.5f, 15.5f, 0.001f, 255},
        {0, 0, 14.5f, 15.5f, 14.4f, 255},
        {0, 0, 14.5f, 15.5f, 14.5f, 0},
        {0, 0, 14.5f, 15.5f, 14.75f, 215},  // (1 − 0.15625) · 255 = 215.16, truncated
        {0, 0, 14.5f, 15.5f, 15.5f, 0},
        {0, 0, 14.5f, 15.5f, 20, 0},
        // A rising edge truncates rather than rounds: 0.15625 · 255 = 39.84.
        {0, 2, 3, 4, 0.5f, 39},
        {0, 2, 3, 4, 0, 0},
        {0, 2, 3, 4, 1, 127},  // 0.5 · 255 = 127.5
        {0, 2, 3, 4, 2, 0},
        {0, 2, 3, 4, 2.5f, 255},
        {0, 2, 3, 4, 3, 0},
        {0, 2, 3, 4, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trapezoid(c.a, c.b, c.c, c.d, c.x), c.expected)
            << "(" << c.a << ", " << c.b << ", " << c.c << ", " << c.d << ") at " << c.x;
    }
}

TEST(MathsHelpers, SafeNormalize) {
    ExpectNear(SafeNormalize(3, 0, 4), {0.6f, 0, 0.8f});
    ExpectNear(SafeNormalize(0, 0, 0), {0, 0, 0});
    // Only a vector that is really zero may stay zero; one 1e-10 long still has a direction, so a
    // coarse threshold would fail here.
    ExpectNear(SafeNormalize(Vector3{0, -1e-10f, 0}), {0, -1, 0});
}

}  // namespace
}  // namespace platform
