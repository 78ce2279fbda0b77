// Posing named frames against their rest transforms, and picking the frame under the
// cursor: on the committed car, and on small files whose frames sit at known depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "models/model.h"
#include "models/model_pose.h"
#include "shared/camera.h"
#include "test_support.h"

namespace {

using models::CModel;
using models::ModelFrame;
using platform::Matrix;
using platform::Quaternion;
using platform::Vector3;

// Compares bytes, not values, so 0.0 and -0.0 count as different. That is stricter than ExpectNear
// and is meant for matrices that must be restored without any rounding.
bool SameBits(const Matrix& a, const Matrix& b) { return std::memcmp(&a, &b, sizeof(Matrix)) == 0; }

void ExpectNear(const Matrix& actual, const Matrix& expected) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
}

// The eye at z -100 looking along +z at the origin: the screen's centre ray is the z axis.
void StraightView() {
    // The view on the next line is built from g_vEye, so the camera has to be reset first, or a
    // pose left by an earlier test would carry over.
    ResetCamera();
    g_mView = platform::MatrixLookAtLH(g_vEye, {0, 0, 0}, {0, 1, 0});
}

// The car is loaded once and shared by the suite. A test that poses a frame must put it back with
// zero angles before it ends, so that the tests can run in any order.
class CarPose : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both counters are globals that outlive a model, so they are set before the load: the car
        // has to be model number 0, and its named frames must count from zero.
        g_nNextModelIndex = 0;
        g_nNamedFrameCount = 0;
        s_car = new CModel();
        // The outcome is only stored here. SetUp asserts it, so after a failed load the test
        // bodies are skipped and do not reach into a model without frames.
        s_loaded = platform::Succeeded(
            s_car->Load(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets" / "zephra_6.X"));
    }
    static void TearDownTestSuite() {
        delete s_car;
        s_car = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_loaded); }

    static CModel* s_car;
    static bool s_loaded;
};
CModel* CarPose::s_car = nullptr;
bool CarPose::s_loaded = false;

TEST_F(CarPose, ZeroAnglesRestoreTheModelledTransformExactly) {
    for (int number : {1, 3, 4, 14, 15, 35, 36, 50, 88}) {
        ModelFrame* frame = models::NamedFrame(*s_car, number);
        ASSERT_NE(frame, nullptr) << number;
        // A copy taken before posing, so a pose that wrote into RestMatrix itself would also show
        // up in the last comparison.
        const Matrix rest = frame->RestMatrix;
        models::SetFrameRotation(*s_car, number, 0.4f, -1.1f, 2.0f);
        // Without this check a SetFrameRotation that did nothing would pass the test.
        EXPECT_FALSE(SameBits(frame->TransformationMatrix, rest)) << number;
        models::SetFrameRotation(*s_car, number, 0, 0, 0);
        EXPECT_TRUE(SameBits(frame->TransformationMatrix, rest)) << number;
    }
}

TEST_F(CarPose, TheRotationActsInTheFramesOwnSpaceBeforeItsRest) {
    struct Case {
        float pitch, yaw, roll;
    };
    // The first three cases turn one axis each, so a swapped axis or a wrong sign shows by itself;
    // the last mixes all three, which pins down their order.
    for (const Case& c : {Case{0.7f, 0, 0}, Case{0, -1.2f, 0}, Case{0, 0, 1.5707964f}, Case{0.3f, 0.5f, -0.9f}}) {
        ModelFrame* frame = models::NamedFrame(*s_car, 3);
        // No reset happens between cases, yet the expected matrix holds this case's angles only: a
        // pose starts from the rest transform and does not add to the previous pose.
        models::SetFrameRotation(*s_car, 3, c.pitch, c.yaw, c.roll);
        // Roll about z, then pitch about x, then yaw about y, then the rest transform.
        const Matrix expected = platform::MatrixRotationZ(c.roll) * platform::MatrixRotationX(c.pitch) *
                                platform::MatrixRotationY(c.yaw) * frame->RestMatrix;
        ExpectNear(frame->TransformationMatrix, expected);
    }
    models::SetFrameRotation(*s_car, 3, 0, 0, 0);
}

TEST_F(CarPose, SlerpPosesTheInterpolatedRotation) {
    ModelFrame* frame = models::NamedFrame(*s_car, 35);
    const Quaternion a = platform::QuaternionRotationYawPitchRoll(0, 0, 0.2f);
    const Quaternion b = platform::QuaternionRotationYawPitchRoll(0, 0, 1.0f);
    // Both ends turn about z alone, so the interpolated angle is linear in the fraction: at 0.25
    // it is 0.2 + 0.8 * 0.25 = 0.4. Fractions 0 and 1 must give the ends themselves.
    for (float fraction : {0.0f, 0.25f, 1.0f}) {
        models::SetFrameSlerp(*s_car, 35, a, b, fraction);
        ExpectNear(frame->TransformationMatrix,
                   platform::MatrixRotationZ(0.2f + 0.8f * fraction) * frame->RestMatrix);
    }
    models::SetFrameRotation(*s_car, 35, 0, 0, 0);
}

TEST_F(CarPose, NumbersWithoutAFrameAreIgnored) {
    for (int number : {-1, 110, 119, 120, 5000}) {
        // Nothing is asserted on the two setters; the test is that they return at all for a number
        // below zero or past the frames.
        models::SetFrameRotation(*s_car, number, 1, 1, 1);
        models::SetFrameSlerp(*s_car, number, {}, {}, 0.5f);
        // A distance no hit could give, so the check below proves that a miss leaves the output
        // untouched.
        float distance = -1;
        EXPECT_FALSE(models::IntersectFrame(*s_car, {0, 0, -100}, {0, 0, 1}, number, &distance)) << number;
        EXPECT_EQ(distance, -1) << number;
    }
}

// 103 top-level frames numbered 0 to 102 in file order; some carry a 10 × 10 square
// facing the eye at a chosen depth, directly or through an unnamed child.
class PickFixture : public ::testing::Test {
protected:
    struct Square {
        int number;
        float z;
        bool inChild = false;
        float x = 0;
    };

    // Writes every frame, with or without a square, so that a frame's number equals its place in
    // the file. The order of the squares given has no effect on the file, and a repeated number
    // keeps its last square.
    void Load(std::initializer_list<Square> squares) {
        std::map<int, Square> byNumber;
        for (const Square& s : squares) byNumber[s.number] = s;
        std::string text = "xof 0303txt 0032\n";
        for (int n = 0; n <= models::NO_FRAME_HIT; ++n) {
            text += "Frame F" + std::to_string(n) + " {\n";
            auto it = byNumber.find(n);
            if (it != byNumber.end()) {
                // Identity axes with the offset in the last row. At x = 40 the square spans 35 to
                // 45, well clear of the centre ray.
                const std::string matrix = "FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, " +
                                           std::to_string(it->second.x) + ",0," + std::to_string(it->second.z) +
                                           ",1;; }\n";
                const std::string mesh =
                    "Mesh { 4; -5;-5;0;, -5;5;0;, 5;5;0;, 5;-5;0;; 2; 3;0,1,2;, 3;0,2,3;; }\n";
                // The matrix stays on the numbered frame in both forms, so a square in a child
                // lies at the same place, only one level deeper.
                text += matrix + (it->second.inChild ? "Frame { " + mesh + "}\n" : mesh);
            }
            text += "}\n";
        }
        g_nNextModelIndex = 1;
        g_nNamedFrameCount = 0;
        ASSERT_TRUE(platform::Succeeded(m_model.Load(m_temp.Write("squares.x", text))));
        // Guards the numbering the tests rest on: if a frame were skipped or counted twice, the
        // expected picks would mean nothing.
        ASSERT_EQ(m_model.m_apNamedFrames[102]->Name, "F102");
    }
    // The cursor (512, 512) is the point where both scaled coordinates are zero, so the ray runs
    // through the middle of the squares at x = 0.
    int PickCentre() {
        Vector3 direction;
        float distance = 0;
        return models::PickAt(m_model, {512, 512}, &direction, &distance);
    }

    void SetUp() override { StraightView(); }

    models::testing::TempFolder m_temp;
    CModel m_model;
};

TEST_F(PickFixture, TheNearestCandidateWinsAndTiesKeepTheEarlierOne) {
    struct Case {
        const char* what;
        std::initializer_list<Square> squares;
        int expected;
    };
    // With the eye at z -100 a square at z lies z + 100 away, so {3, 10} and {4, -10} are hit at
    // 110 and 90, and frame 4 wins.
    const Case cases[] = {
        {"nothing under the cursor", {{3, 0, false, 40}}, models::NO_FRAME_HIT},
        {"no candidate at all", {{50, 0}}, models::NO_FRAME_HIT},
        {"one candidate", {{12, 20}}, 12},
        {"equal distances keep the earlier candidate", {{4, 0}, {3, 0}}, 3},
        {"equal distances, earlier in the list though later by number", {{32, 5}, {100, 5}}, 100},
        {"strictly nearer wins", {{3, 10}, {4, -10}}, 4},
        {"a nearer surface of no candidate hides the candidate behind it", {{5, -30}, {14, 0}}, models::NO_FRAME_HIT},
        {"a surface of no candidate behind the candidate changes nothing", {{5, 30}, {14, 0}}, 14},
        {"a frame without a mesh is tested through its first child", {{16, -20, true}, {3, 0}}, 16},
    };
    for (const Case& c : cases) {
        // One model serves all the cases, so the previous file's frames are dropped before the
        // next load.
        m_model.Destroy();
        Load(c.squares);
        EXPECT_EQ(PickCentre(), c.expected) << c.what;
    }
}

TEST_F(PickFixture, TheDistanceIsMeasuredInTheFramesOwnSpace) {
    Load({{9, 7}});
    // IntersectFrame is called without PickAt here, so the combined matrices are brought up to
    // date by hand first.
    models::UpdateCombinedMatrices(m_model.m_pRoot, &g_mWorld);
    float distance = 0;
    ASSERT_TRUE(models::IntersectFrame(m_model, g_vEye, {0, 0, 1}, 9, &distance));
    // From the eye at z -100 to the square at z 7. Frame 10 has no square and must report a miss.
    EXPECT_NEAR(distance, 107, 1e-3);
    EXPECT_FALSE(models::IntersectFrame(m_model, g_vEye, {0, 0, 1}, 10, &distance));
}

// The middle is (512, 512) and one unit is 512 pixels, with v pointing up: a cursor y of 768 gives
// (512 - 768) / 512 = -0.5, and 384 gives 0.25.
TEST(CursorRay, BothAxesAreScaledByHalfTheScreenWidth) {
    StraightView();
    struct Case {
        platform::Point cursor;
        float u, v;
    };
    // On 1024 × 768 the bottom edge is v = -0.5, not -1.
    for (const Case& c : {Case{{512, 512}, 0, 0}, Case{{512, 768}, 0, -0.5f}, Case{{0, 0}, -1, 1},
                          Case{{1024, 384}, 1, 0.25f}}) {
        const Vector3 d = models::CursorRayDirection(c.cursor);
        EXPECT_NEAR(Length(d), 1, 1e-5);
        // Dividing by z undoes the normalising, leaving the slope toward the point (u, v) on the
        // near plane.
        EXPECT_NEAR(d.x / d.z, c.u / g_fNearPlane, 1e-5) << c.cursor.x << "," << c.cursor.y;
        EXPECT_NEAR(d.y / d.z, c.v / g_fNearPlane, 1e-5) << c.cursor.x << "," << c.cursor.y;
    }
}

// The centre ray has no sideways part of its own, so the result is the view's forward axis alone;
// the eye's position must not leak into the direction.
TEST(CursorRay, TheViewsRotationTurnsTheRayIntoTheWorld) {
    StraightView();
    g_mView = platform::MatrixLookAtLH(g_vEye, {100, 0, -100}, {0, 1, 0});  // looking along +x
    const Vector3 d = models::CursorRayDirection({512, 512});
    EXPECT_NEAR(d.x, 1, 1e-5);
    EXPECT_NEAR(d.y, 0, 1e-5);
    EXPECT_NEAR(d.z, 0, 1e-5);
}

// A model that was never loaded has no frames to walk, and the pick must answer as for a miss.
TEST(PickWithoutRoot, FindsNothing) {
    CModel empty;
    Vector3 direction;
    float distance = 0;
    EXPECT_EQ(models::PickAt(empty, {512, 512}, &direction, &distance), models::NO_FRAME_HIT);
}

}  // namespace
