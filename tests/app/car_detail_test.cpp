// The car's level of detail: which level a size on screen takes, that a small car drawn
// with its level looks as the full mesh does at that size, and that a level which cannot
// be had leaves the full car drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "app/car_detail.h"
#include "app/device_resources.h"
#include "app/frame_step.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "models/model_pose.h"
#include "platform/framework.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"

#include "render_device.h"

namespace {

struct LevelCase {
    int current;
    float radius;
    int chosen;
};

TEST(CarLevelChoice, SmallerCarsTakeCoarserLevelsAndGoBackOnlyPastTheMargin) {
    const float t1 = CAR_LEVEL_RADII[0], t2 = CAR_LEVEL_RADII[1], h = CAR_LEVEL_HYSTERESIS;
    const float infinity = std::numeric_limits<float>::infinity();
    const LevelCase cases[] = {
        // From the full car: a level as soon as the car is below its threshold.
        {0, infinity, 0}, {0, t1, 0}, {0, t1 - 0.01f, 1}, {0, t2, 1}, {0, t2 - 0.01f, 2}, {0, 0, 2},
        // From level 1: back to the full car only past the margin, on to level 2 below its threshold.
        {1, t1 * h - 0.01f, 1}, {1, t1 * h, 0}, {1, t1, 1}, {1, t2, 1}, {1, t2 - 0.01f, 2},
        // From level 2: a car that grows fast passes level 1 by.
        {2, t2 * h - 0.01f, 2}, {2, t2 * h, 1}, {2, t1 * h - 0.01f, 1}, {2, t1 * h, 0}, {2, infinity, 0},
    };
    for (const LevelCase& c : cases)
        EXPECT_EQ(ChooseCarLevel(c.current, c.radius), c.chosen) << "from " << c.current << " at " << c.radius;
}

class CarDetail : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        OpenRenderDevice();
        AimCamera();
        // In flight the car is placed where it flies, with no turntable.
        g_nAppMode = MODE_FLIGHT;
    }
    static void TearDownTestSuite() {
        ReleaseCarLevels();
        CloseRenderDevice();
    }
    void SetUp() override { ReleaseCarLevels(); }
    void TearDown() override { std::filesystem::current_path(ZEPHRA_STAGE_DIR); }

    // The car, turned so that its nacelles, canopy and belly show, and moved back from
    // its start-up place by `away`.
    static void PlaceCar(float away) {
        g_vCarPosition = {0, 20, 3 + away};
        UpdateCarAndCamera(1.0f / 60, FrameInput{});
        models::ModelFrame& root = *g_pCarModel->m_pRoot;
        root.TransformationMatrix = platform::MatrixRotationY(2.3f) * platform::MatrixRotationX(0.3f);
        root.TransformationMatrix.m[3][0] = g_vCarPosition.x;
        root.TransformationMatrix.m[3][1] = g_vCarPosition.y;
        root.TransformationMatrix.m[3][2] = g_vCarPosition.z;
        models::UpdateCombinedMatrices(&root, &g_mWorld);
    }
    static const models::CModel& Drawn() {
        return CarModelToDraw(*g_pCarModel, g_mView, g_mCarProjection, g_nCarWindowHeight);
    }

    // The car pass as the frame renders it (which also sets the pass's lights).
    static std::vector<uint32_t> FramePicture() {
        ResetRenderPasses();
        EXPECT_TRUE(RenderFrame().car);
        return CarPicture();
    }
    // The full mesh drawn the plain way, in the lights of the frame render before it.
    static std::vector<uint32_t> FullMeshPicture() {
        DrawPlainCarPass();
        return CarPicture();
    }
};

size_t Faces(const models::CModel& model) {
    size_t faces = 0;
    models::WalkFrames(model.m_pRoot, [&](models::ModelFrame& frame) {
        for (const models::ModelMeshContainer* c = frame.pMeshContainer; c; c = c->pNextMeshContainer)
            faces += c->MeshData.indices.size() / 3;
    });
    return faces;
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 32) return false;
    return true;
}

// Pixels of `a` that have no pixel of nearly their colour in `b`, at their place or next
// to it. An outline cut with fewer steps lies up to a pixel away, and so does a thin part:
// what remains are changes of shape or look that a pixel's shift does not explain.
int Unmatched(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    const int w = g_carSurfaces.systemSurface->Desc().width, h = g_carSurfaces.systemSurface->Desc().height;
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool found = false;
            for (int v = std::max(0, y - 1); v <= std::min(h - 1, y + 1) && !found; ++v)
                for (int u = std::max(0, x - 1); u <= std::min(w - 1, x + 1) && !found; ++u)
                    found = Near(a[size_t(y) * w + x], b[size_t(v) * w + u]);
            count += !found;
        }
    return count;
}

// The frame render's picture against the full mesh's: the same car, up to one pixel in
// twelve unmatched. Measured, the levels leave two to five in a hundred, mostly on the
// nacelles' thin rings and struts; a part out of place or a look lost leaves far more.
void ExpectLooksLikeTheFullMesh(const char* when) {
    const std::vector<uint32_t> drawn = CarDetail::FramePicture();
    const std::vector<uint32_t> full = CarDetail::FullMeshPicture();
    const int car = CarPixels(full);
    ASSERT_GT(car, 500) << when;
    EXPECT_LE(Unmatched(drawn, full), car / 12) << when << ": of " << car << " car pixels";
    EXPECT_LE(Unmatched(full, drawn), car / 12) << when << ": of " << car << " car pixels";
}

TEST_F(CarDetail, TheStartUpCarIsTheFullMesh) {
    PlaceCar(0);
    EXPECT_EQ(&Drawn(), g_pCarModel.get());
    EXPECT_GT(CarRadiusOnScreen(*g_pCarModel, g_mView, g_mCarProjection, g_nCarWindowHeight),
              CAR_LEVEL_RADII[0] * CAR_LEVEL_HYSTERESIS)
        << "well clear of the first level";
}

TEST_F(CarDetail, ASmallCarIsDrawnWithFewerFacesAndLooksTheSame) {
    // The smaller car size of the settings page.
    SetCarScale(CAR_SCALE_SMALLER);
    PlaceCar(0);
    const models::CModel& smaller = Drawn();
    EXPECT_NE(&smaller, g_pCarModel.get());
    EXPECT_LT(Faces(smaller), Faces(*g_pCarModel) * 2 / 3);
    ExpectLooksLikeTheFullMesh("at the smaller car size");
    // A door swung open on the full car opens on the level drawn.
    models::ModelFrame* door = models::NamedFrame(*g_pCarModel, 3);
    ASSERT_NE(door, nullptr);
    const platform::Matrix closed = door->TransformationMatrix;
    door->TransformationMatrix = platform::MatrixRotationZ(1.2f) * closed;
    models::UpdateCombinedMatrices(g_pCarModel->m_pRoot, &g_mWorld);
    ExpectLooksLikeTheFullMesh("with a door open");
    door->TransformationMatrix = closed;
    SetCarScale(CAR_SCALE_LARGER);

    // Flown far away: the coarsest level.
    PlaceCar(250);
    const models::CModel& far = Drawn();
    EXPECT_NE(&far, &smaller);
    EXPECT_LT(Faces(far), Faces(smaller));
    ExpectLooksLikeTheFullMesh("flown far away");
    // And back at the start-up place, the full mesh again.
    PlaceCar(0);
    EXPECT_EQ(&Drawn(), g_pCarModel.get());
}

// A folder with the car's textures and the level files as given: a file's text, or none
// for a missing file.
std::filesystem::path LevelFolder(const std::array<std::optional<std::string>, CAR_LEVEL_COUNT>& texts) {
    std::random_device seed;
    const auto dir = std::filesystem::temp_directory_path() / ("zephra-car-levels-" + std::to_string(seed()));
    std::filesystem::create_directories(dir);
    for (const auto& entry : std::filesystem::directory_iterator(ZEPHRA_STAGE_DIR))
        if (entry.path().extension() == ".png") std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    for (int k = 0; k < CAR_LEVEL_COUNT; ++k)
        if (texts[k]) std::ofstream(dir / CAR_LEVEL_FILES[k]) << *texts[k];
    return dir;
}

std::string StagedText(const char* name) {
    std::ifstream in(std::filesystem::path(ZEPHRA_STAGE_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CarDetail, ALevelThatCannotBeHadLeavesTheNextFinerDrawn) {
    struct Case {
        const char* what;
        std::array<std::optional<std::string>, CAR_LEVEL_COUNT> texts;
        int drawnWhenFar;  // 0 the full car
    };
    const std::string broken = "xof 0303txt 0032\nFrame ZEPHRA {\n Mesh { 3;";
    const Case cases[] = {
        {"both missing", {std::nullopt, std::nullopt}, 0},
        {"a broken file and another model", {broken, StagedText("horizon.X")}, 0},
        {"the coarsest missing", {StagedText(CAR_LEVEL_FILES[0]), std::nullopt}, 1},
    };
    models::CModel first{models::CModel::LevelOfDetail{}};
    ASSERT_TRUE(Succeeded(first.Load(std::filesystem::path(ZEPHRA_STAGE_DIR) / CAR_LEVEL_FILES[0])));
    for (const Case& c : cases) {
        ReleaseCarLevels();
        const std::filesystem::path dir = LevelFolder(c.texts);
        std::filesystem::current_path(dir);
        PlaceCar(250);
        const models::CModel& far = Drawn();
        EXPECT_EQ(&far == g_pCarModel.get(), c.drawnWhenFar == 0) << c.what;
        EXPECT_EQ(Faces(far), Faces(c.drawnWhenFar == 0 ? *g_pCarModel : first)) << c.what;
        ExpectLooksLikeTheFullMesh(c.what);
        std::filesystem::current_path(ZEPHRA_STAGE_DIR);
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
