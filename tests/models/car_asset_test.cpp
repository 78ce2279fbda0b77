// The committed models as the program loads them: the car's frames must come out at
// the numbers the picking, bones and part motions use, every moving part must turn
// about a hinge that makes sense, and the car must fit its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "car_frame_table.h"
#include "models.h"
#include "models/model.h"
#include "models/model_pose.h"

namespace {

using models::CModel;
using models::ModelFrame;
using platform::Matrix;
using platform::Vector3;

std::filesystem::path Asset(const std::string& name) {
    return std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets" / name;
}

// The picking list of the part motions, every one of which must have a mesh to hit.
constexpr int PICK_CANDIDATES[] = {100, 101, 3, 4,  92, 76, 42, 59, 35, 52, 68, 84, 11, 12, 9,
                                   10,  47,  37, 58, 60, 91, 93, 75, 77, 13, 15, 16, 14, 32};

class CarAsset : public ::testing::Test {
protected:
    // Loaded once, in the program's order, so the numbering runs on across models.
    static void SetUpTestSuite() {
        for (auto& [model, file] : {std::pair{&s_car, "zephra_6.X"}, std::pair{&s_path, "Z_zephra_path.X"},
                                    std::pair{&s_logo, "POMLY_LOGO.x"}, std::pair{&s_horizon, "horizon.X"}}) {
            *model = new CModel();
            s_loaded = s_loaded && platform::Succeeded((*model)->Load(Asset(file)));
        }
    }
    static void TearDownTestSuite() {
        for (CModel** m : {&s_car, &s_path, &s_logo, &s_horizon}) {
            delete *m;
            *m = nullptr;
        }
    }
    void SetUp() override {
        ASSERT_TRUE(s_loaded);
        RestPose();
    }

    static ModelFrame* Frame(int number) { return s_car->m_apNamedFrames[number]; }

    static void RestPose() {
        models::WalkFrames(s_car->m_pRoot, [](ModelFrame& f) { f.TransformationMatrix = f.RestMatrix; });
        Update();
    }
    static void Update() {
        const Matrix identity = platform::MatrixIdentity();
        models::UpdateCombinedMatrices(s_car->m_pRoot, &identity);
    }
    // As the program poses a part: the rotation in the frame's own space, then its rest.
    static void Pose(int number, float pitch, float yaw, float roll) {
        ModelFrame* f = Frame(number);
        f->TransformationMatrix = platform::MatrixRotationYawPitchRoll(yaw, pitch, roll) * f->RestMatrix;
    }

    // Centre of the surface, in the car's space, of the meshes of a frame and everything
    // under it: weighted by face area, so that vertices repeated along a texture seam
    // do not pull it off a part's axis.
    static Vector3 Centroid(const ModelFrame* frame) {
        Vector3 sum;
        float area = 0;
        VisitFaces(frame, [&](Vector3 a, Vector3 b, Vector3 c) {
            const float w = platform::Length(platform::Cross(b - a, c - a));
            sum += (a + b + c) * (w / 3);
            area += w;
        });
        return area > 0 ? sum / area : sum;
    }
    template <class F>
    static void VisitFaces(const ModelFrame* frame, F&& f) {
        for (auto* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) {
            const auto& mesh = c->MeshData;
            auto at = [&](std::size_t k) {
                return platform::TransformCoord(mesh.vertices[mesh.indices[k]].position, frame->CombinedMatrix);
            };
            for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3) f(at(k), at(k + 1), at(k + 2));
        }
        for (auto* child = frame->pFrameFirstChild; child; child = child->pFrameSibling) VisitFaces(child, f);
    }
    template <class F>
    static void Visit(const ModelFrame* frame, F&& f) {
        for (auto* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) {
            for (const auto& v : c->MeshData.vertices) f(platform::TransformCoord(v.position, frame->CombinedMatrix));
        }
        for (auto* child = frame->pFrameFirstChild; child; child = child->pFrameSibling) Visit(child, f);
    }

    static bool IsBelow(const ModelFrame* ancestor, const ModelFrame* frame) {
        for (auto* child = ancestor->pFrameFirstChild; child; child = child->pFrameSibling) {
            if (child == frame || IsBelow(child, frame)) return true;
        }
        return false;
    }

    static inline CModel *s_car, *s_path, *s_logo, *s_horizon;
    static inline bool s_loaded = true;
};

TEST_F(CarAsset, NamedFramesHaveTheNumbersTheProgramUses) {
    for (const make_models::NumberedFrame& entry : make_models::CAR_FRAME_TABLE) {
        ASSERT_NE(Frame(entry.number), nullptr) << entry.number;
        EXPECT_EQ(Frame(entry.number)->Name, entry.name) << "frame " << entry.number;
    }
    // The root the flight writes is the file's root.
    EXPECT_EQ(Frame(0), s_car->m_pRoot);
}

TEST_F(CarAsset, OtherModelsContinueTheNumberingAndAllFitTheTable) {
    // Every number of the car up to 101 is taken, so that 102 can mean "nothing hit".
    for (int n = 0; n <= 101; ++n) EXPECT_NE(Frame(n), nullptr) << n;
    std::set<const CModel*> owners;
    for (int n = 0; n < models::MAX_NAMED_FRAMES; ++n) {
        for (const CModel* m : {s_car, s_path, s_logo, s_horizon}) {
            if (m->m_apNamedFrames[n]) owners.insert(m);
        }
    }
    EXPECT_EQ(owners.size(), 4u) << "every model has named frames inside the table";
    EXPECT_LT(g_nNamedFrameCount, models::MAX_NAMED_FRAMES);
    EXPECT_NE(g_pPathMatrix, nullptr) << "the path model names its POMLY_PATH frame";
}

TEST_F(CarAsset, WindowsDecalsAndTailLightsAreWhereTheDrawingLooks) {
    ASSERT_NE(s_car->m_pTailLights, nullptr);
    for (int k = 0; k < models::DEFERRED_FRAME_COUNT; ++k) {
        const ModelFrame* child = s_car->m_apDeferred[k];
        ASSERT_NE(child, nullptr) << models::DEFERRED_FRAME_NAMES[k];
        ASSERT_NE(child->pMeshContainer, nullptr) << models::DEFERRED_FRAME_NAMES[k];
        EXPECT_FALSE(child->pMeshContainer->MeshData.indices.empty());
    }
    // Side windows swing with their doors.
    EXPECT_TRUE(IsBelow(Frame(3), s_car->m_apDeferred[2]));  // WINDOW_L
    EXPECT_TRUE(IsBelow(Frame(4), s_car->m_apDeferred[1]));  // WINDOW_R
}

TEST_F(CarAsset, EveryPickingCandidateHasAMeshToHit) {
    for (int n : PICK_CANDIDATES) {
        const ModelFrame* f = Frame(n);
        ASSERT_NE(f, nullptr) << n;
        const auto* container = f->pMeshContainer ? f->pMeshContainer
                                                  : (f->pFrameFirstChild ? f->pFrameFirstChild->pMeshContainer : nullptr);
        EXPECT_TRUE(container && !container->MeshData.indices.empty()) << "frame " << n << " " << f->Name;
    }
}

TEST_F(CarAsset, UndersideLiesAtItsHeightBelowTheOrigin) {
    float lowest = 1e9f;
    Visit(s_car->m_pRoot, [&](Vector3 p) { lowest = std::min(lowest, p.y); });
    EXPECT_NEAR(lowest, make_models::CAR_UNDERSIDE, 1e-3f);
}

// Each movable part, turned to its end angle, must move the way its hinge promises.
struct PartMotion {
    const char* what;
    int frame;
    float pitch, yaw, roll;
    Vector3 direction;  // where the part's centre must go (sign per axis, 0 = any)
};

const PartMotion PART_MOTIONS[] = {
    {"left door swings up and out", 3, 0, 0, 1.5707964f, {-1, 1, 0}},
    {"right door swings up and out", 4, 0, 0, -1.5707964f, {1, 1, 0}},
    {"left front wing folds up", 35, 0, 0, 1.5707964f, {1, 1, 0}},
    {"right front wing folds up", 52, 0, 0, 1.5707964f, {-1, 1, 0}},
    {"left rear wing folds up", 68, 0, 0, 1.5707964f, {1, 1, 0}},
    {"right rear wing folds up", 84, 0, 0, 1.5707964f, {-1, 1, 0}},
    {"hatch lifts over its front hinge", 14, 1.8325852f, 0, 0, {0, 1, 1}},
    {"left fin stands up, leaning out", 15, 0, 0, 1.8325852f, {-1, 1, 0}},
    {"right fin stands up, leaning out", 16, 0, 0, 1.8325852f, {1, 1, 0}},
};

TEST_F(CarAsset, MovablePartsTurnAboutTheirHinges) {
    for (const PartMotion& m : PART_MOTIONS) {
        RestPose();
        const Vector3 before = Centroid(Frame(m.frame));
        Pose(m.frame, m.pitch, m.yaw, m.roll);
        Update();
        const Vector3 moved = Centroid(Frame(m.frame)) - before;
        for (auto [want, got, axis] : {std::tuple{m.direction.x, moved.x, "x"}, std::tuple{m.direction.y, moved.y, "y"},
                                       std::tuple{m.direction.z, moved.z, "z"}}) {
            if (want != 0) {
                EXPECT_GT(got * want, 0.1f) << m.what << " along " << axis;
            }
        }
    }
}

// Nacelles tilt their fans forward; fans spin about their hubs without wobbling.
TEST_F(CarAsset, NacellesTiltForwardAndFansSpinInPlace) {
    const int nacelles[] = {36, 53, 69, 85};
    const int fans[] = {50, 55, 72, 88};
    for (int k = 0; k < 4; ++k) {
        RestPose();
        Pose(nacelles[k], 0.6911504f, 0, 0);
        Update();
        // A fan's spin axis (y for 50 and 55, z for 72 and 88) leans forward, still upward.
        const Matrix& c = Frame(fans[k])->CombinedMatrix;
        const int axisRow = fans[k] == 50 || fans[k] == 55 ? 1 : 2;
        EXPECT_GT(c.m[axisRow][2], 0.5f) << "fan " << fans[k] << " leans forward";
        EXPECT_GT(c.m[axisRow][1], 0.5f) << "fan " << fans[k] << " still lifts";

        RestPose();
        const Vector3 before = Centroid(Frame(fans[k]));
        const float turn = 1.3f;
        Pose(fans[k], 0, axisRow == 1 ? turn : 0, axisRow == 2 ? turn : 0);
        Update();
        const Vector3 after = Centroid(Frame(fans[k]));
        EXPECT_LT(platform::Length(after - before), 0.02f) << "fan " << fans[k] << " turns about its hub";
    }
}

TEST_F(CarAsset, WholeCarWithPartsOutFitsItsWindow) {
    const Vector3 boosterAtRest = Centroid(Frame(33));
    const float travel = 1.8325852f / 1.2f;
    for (int wing : {35, 52, 68, 84}) Pose(wing, 0, 0, 1.5707964f);
    for (int nacelle : {36, 53, 69, 85}) Pose(nacelle, 0.6911504f, 0, 0);
    Pose(3, 0, 0, 1.5707964f);
    Pose(4, 0, 0, -1.5707964f);
    Pose(14, 1.8325852f, 0, 0);
    Pose(15, 0, 0, 1.8325852f);
    Pose(16, 0, 0, 1.8325852f);
    Frame(26)->TransformationMatrix.m[3][1] += 0.3f * travel;
    Frame(33)->TransformationMatrix.m[3][1] += 6.0f * travel;
    Update();
    float radius = 0;
    Visit(s_car->m_pRoot, [&](Vector3 p) { radius = std::max(radius, platform::Length(p)); });
    // 384 pixels at about 15 pixels a unit, whichever way the car turns.
    EXPECT_LT(radius, 11.5f);
    EXPECT_GT(radius, 6.0f) << "big enough to be seen";
    // The booster's fast lift, in its small mount's units, raises it about one unit.
    const float boosterRise = Centroid(Frame(33)).y - boosterAtRest.y;
    EXPECT_GT(boosterRise, 0.6f);
    EXPECT_LT(boosterRise, 1.6f);
}

size_t Faces(const ModelFrame& frame) {
    size_t faces = 0;
    for (const auto* c = frame.pMeshContainer; c; c = c->pNextMeshContainer) faces += c->MeshData.indices.size() / 3;
    return faces;
}

std::vector<ModelFrame*> Frames(const CModel& model) {
    std::vector<ModelFrame*> frames;
    models::WalkFrames(model.m_pRoot, [&](ModelFrame& f) { frames.push_back(&f); });
    return frames;
}

// The coarser levels drawn in the car's place are the car's frames in the same tree, with
// the same placements and looks, and fewer faces at each level; loading them leaves the
// models' numbers alone.
TEST_F(CarAsset, CoarserLevelsHaveTheCarsFramesWithFewerFaces) {
    const int numbered = g_nNamedFrameCount, modelNumber = g_nNextModelIndex;
    const std::vector<ModelFrame*> car = Frames(*s_car);
    size_t carFaces = 0;
    for (const ModelFrame* f : car) carFaces += Faces(*f);
    size_t finer = carFaces;
    for (const make_models::CarLevel& entry : make_models::CAR_LEVELS) {
        CModel level{CModel::LevelOfDetail{}};
        ASSERT_TRUE(platform::Succeeded(level.Load(Asset(entry.file)))) << entry.file;
        EXPECT_TRUE(models::HasSameFrames(*s_car, level)) << entry.file;
        const std::vector<ModelFrame*> frames = Frames(level);
        ASSERT_EQ(frames.size(), car.size()) << entry.file;
        size_t faces = 0;
        for (size_t i = 0; i < car.size(); ++i) {
            const ModelFrame &full = *car[i], &coarse = *frames[i];
            EXPECT_EQ(coarse.Name, full.Name) << entry.file << " frame " << i;
            EXPECT_EQ(std::memcmp(&coarse.RestMatrix, &full.RestMatrix, sizeof(Matrix)), 0) << entry.file << " " << full.Name;
            ASSERT_EQ(coarse.pMeshContainer == nullptr, full.pMeshContainer == nullptr) << entry.file << " " << full.Name;
            EXPECT_LE(Faces(coarse), Faces(full)) << entry.file << " " << full.Name;
            faces += Faces(coarse);
            if (!full.pMeshContainer) continue;
            const auto &a = full.pMeshContainer->Materials, &b = coarse.pMeshContainer->Materials;
            ASSERT_EQ(b.size(), a.size()) << entry.file << " " << full.Name;
            for (size_t m = 0; m < a.size(); ++m) {
                EXPECT_EQ(b[m].textureFilename, a[m].textureFilename) << entry.file << " " << full.Name;
                EXPECT_EQ(std::memcmp(&b[m].MatD3D, &a[m].MatD3D, sizeof(a[m].MatD3D)), 0) << entry.file << " " << full.Name;
            }
        }
        // The windows, decals and tail lights are drawn apart from the body, on a level too.
        EXPECT_NE(level.m_pTailLights, nullptr) << entry.file;
        for (const ModelFrame* deferred : level.m_apDeferred) EXPECT_NE(deferred, nullptr) << entry.file;
        EXPECT_LT(faces, finer) << entry.file;
        finer = faces;
    }
    EXPECT_LT(finer, carFaces / 2) << "the coarsest level has at most half the car's faces";
    EXPECT_EQ(g_nNamedFrameCount, numbered) << "a level numbers no frames";
    EXPECT_EQ(g_nNextModelIndex, modelNumber) << "a level takes no model number";
}

// The committed files are exactly what the generator writes today.
TEST(CarAssetGenerator, CommittedAssetsAreUpToDate) {
    std::random_device seed;
    const auto dir = std::filesystem::temp_directory_path() / ("zephra-make-models-" + std::to_string(seed()));
    const std::string command = std::string("\"") + MAKE_MODELS_PROGRAM + "\" \"" + dir.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        auto read = [](const std::filesystem::path& p) {
            std::ifstream in(p, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(read(entry.path()) == read(Asset(name))) << name << " differs: run make_models on assets/";
        ++compared;
    }
    std::filesystem::remove_all(dir);
    EXPECT_GE(compared, 18) << "four models, the car's levels, their textures and the cube map";
}

}  // namespace
