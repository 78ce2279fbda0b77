// Picking on the parked car as the toy first shows it: the camera aimed by the overlay and
// the car placed by its first frame, so that what is picked is what the user sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <vector>

#include "flight/overlay.h"
#include "models/model.h"
#include "models/model_pose.h"
#include "shared/camera.h"

namespace {

using models::CModel;
using models::ModelFrame;
using platform::Matrix;
using platform::Vector3;

// The frame of the nearest surface the ray meets among everything that is drawn, windows
// included (the tail lights' own mesh is never drawn).
const ModelFrame* NearestDrawn(const CModel& car, Vector3 origin, Vector3 direction) {
    const ModelFrame* nearest = nullptr;
    float best = 1e30f;
    models::WalkFrames(car.m_pRoot, [&](ModelFrame& frame) {
        if (&frame == car.m_pTailLights) return;
        const Matrix inverse = *platform::MatrixInverse(frame.CombinedMatrix);
        const Vector3 o = platform::TransformCoord(origin, inverse);
        const Vector3 d = platform::Normalize(platform::TransformNormal(direction, inverse));
        for (const auto* c = frame.pMeshContainer; c; c = c->pNextMeshContainer) {
            const auto hit = models::IntersectMesh(c->MeshData, o, d);
            if (!hit) continue;
            const float distance = platform::Length(platform::TransformCoord(o + d * hit->distance, frame.CombinedMatrix) - origin);
            if (distance < best) {
                best = distance;
                nearest = &frame;
            }
        }
    });
    return nearest;
}

bool IsWithin(const ModelFrame* part, const ModelFrame* frame) {
    if (part == frame) return true;
    for (const ModelFrame* child = part->pFrameFirstChild; child; child = child->pFrameSibling)
        if (IsWithin(child, frame)) return true;
    return false;
}

class ParkedCar : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_nNextModelIndex = 0;
        g_nNamedFrameCount = 0;
        s_car = new CModel();
        s_loaded = platform::Succeeded(
            s_car->Load(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets" / "zephra_6.X"));
    }
    static void TearDownTestSuite() {
        delete s_car;
        s_car = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_loaded); }

    static inline CModel* s_car = nullptr;
    static inline bool s_loaded = false;
};

// The parked car as the toy first shows it, its doors shut or open, looked at through
// every other pixel round its place on the screen. A door is seen where the nearest drawn
// surface is part of it (its shell, its lining or its window); a double click anywhere
// there, and so in the middle of it, must reach the door. The rear bay's parts answer
// only where they are what is seen.
TEST_F(ParkedCar, DoorsAndTheRearBayAnswerWhereTheyAreSeen) {
    SetScreenMetrics(1024, 768);
    AimCamera();
    g_pCarModel.reset(s_car);  // lent for the first frame's placement, taken back below
    UpdateCarAndCamera(0.0f, FrameInput{});
    g_pCarModel.release();
    const struct {
        int door, shell;
    } doors[] = {{3, 101}, {4, 100}};
    const int rearBay[] = {13, 14, 15, 16, 32};
    for (bool open : {false, true}) {
        models::SetFrameRotation(*s_car, 3, 0, 0, open ? 1.5707964f : 0);
        models::SetFrameRotation(*s_car, 4, 0, 0, open ? -1.5707964f : 0);
        std::map<int, std::vector<platform::Point>> seen;  // door → points where it is seen
        int misses = 0, bayOutside = 0;
        for (int y = int(g_vCarScreen.y) - 90; y < int(g_vCarScreen.y) + 90; y += 3) {
            for (int x = int(g_vCarScreen.x) - 150; x < int(g_vCarScreen.x) + 150; x += 3) {
                Vector3 direction;
                float distance = 0;
                const int picked = models::PickAt(*s_car, {x, y}, &direction, &distance);
                const ModelFrame* drawn = NearestDrawn(*s_car, g_vEye, direction);
                for (const auto& d : doors) {
                    if (!drawn || !IsWithin(models::NamedFrame(*s_car, d.door), drawn)) continue;
                    seen[d.door].push_back({x, y});
                    misses += picked != d.door && picked != d.shell;
                }
                const auto inBay = [&](int part) { return drawn && IsWithin(models::NamedFrame(*s_car, part), drawn); };
                const bool bayPicked = std::find(std::begin(rearBay), std::end(rearBay), picked) != std::end(rearBay);
                bayOutside += bayPicked && std::none_of(std::begin(rearBay), std::end(rearBay), inBay);
            }
        }
        EXPECT_EQ(misses, 0) << (open ? "open" : "shut") << " doors: points of a door that miss it";
        EXPECT_EQ(bayOutside, 0) << "rear bay parts answering where something else is seen";
        for (const auto& d : doors) {
            const std::vector<platform::Point>& points = seen[d.door];
            // A target a double click can land on: at least a few dozen pixels.
            ASSERT_GT(points.size(), 15u) << "door " << d.door << (open ? " open" : " shut");
            float mx = 0, my = 0;
            for (const platform::Point& p : points) mx += float(p.x) / points.size(), my += float(p.y) / points.size();
            const platform::Point middle = *std::min_element(points.begin(), points.end(), [&](auto a, auto b) {
                return std::hypot(a.x - mx, a.y - my) < std::hypot(b.x - mx, b.y - my);
            });
            Vector3 direction;
            float distance = 0;
            const int picked = models::PickAt(*s_car, middle, &direction, &distance);
            EXPECT_TRUE(picked == d.door || picked == d.shell)
                << "door " << d.door << (open ? " open" : " shut") << " at " << middle.x << "," << middle.y << " gave " << picked;
        }
    }
    models::SetFrameRotation(*s_car, 3, 0, 0, 0);
    models::SetFrameRotation(*s_car, 4, 0, 0, 0);
    s_car->m_pRoot->TransformationMatrix = s_car->m_pRoot->RestMatrix;
}

}  // namespace
