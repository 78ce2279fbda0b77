// The picture check: the car as the frame render draws it now matches the car drawn the
// plain way (every container and material in the walk, the whole target cleared and read
// back) at the start-up view, and parts drawn again alone match a whole drawing, so the
// savings cost no looks.
#include <gtest/gtest.h>

#include <epoxy/gl.h>


#include "app/car_detail.h"
#include "app/device_resources.h"
#include "app/frame_step.h"
#include "app/turntable_cache.h"
#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "platform/framework.h"
#include "shared/camera.h"
#include "shared/shell_state.h"

#include "render_device.h"

namespace {

namespace framework = platform::framework;

class PictureCheck : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        OpenRenderDevice();
        AimCamera();
        UpdateCarAndCamera(1.0f / 60, FrameInput{});
    }
    static void TearDownTestSuite() { CloseRenderDevice(); }
};

// The frame render's picture, then the plain pass's of the same pose.
void ExpectSamePictureAsPlainPass(const char* when) {
    ASSERT_TRUE(RenderFrame().car) << when;
    const std::vector<uint32_t> now = CarPicture();
    DrawPlainCarPass();
    const std::vector<uint32_t> plain = CarPicture();
    ASSERT_GT(CarPixels(plain), 10000) << when;
    EXPECT_LE(DifferingPixels(plain, now, 2), 40) << when << ": of " << CarPixels(plain) << " car pixels";
}

TEST_F(PictureCheck, TheFrameRenderDrawsTheCarAsThePlainPassDoes) {
    ResetRenderPasses();
    // The first render also sets the car pass's lights on the device.
    ExpectSamePictureAsPlainPass("at the start-up view");
    // Turned and moved, the car pass redoes only where the car was and is.
    models::ModelFrame& root = *g_pCarModel->m_pRoot;
    const platform::Matrix startPose = root.TransformationMatrix;
    root.TransformationMatrix = platform::MatrixRotationY(0.7f) * root.TransformationMatrix;
    root.TransformationMatrix.m[3][0] += 3;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    ExpectSamePictureAsPlainPass("turned and moved");
    // A part swung out: its faces are placed anew in the batches.
    models::ModelFrame* part = nullptr;
    models::WalkFrames(&root, [&](models::ModelFrame& frame) {
        if (!part && frame.Name == "ZEP_LEFT_DOOR") part = &frame;
    });
    ASSERT_NE(part, nullptr);
    const platform::Matrix closed = part->TransformationMatrix;
    part->TransformationMatrix = platform::MatrixRotationZ(1.2f) * closed;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    ExpectSamePictureAsPlainPass("with a door open");
    part->TransformationMatrix = closed;
    root.TransformationMatrix = startPose;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
}

// In flight, where the car turns and moves in every frame of sixty a second, its picture
// is drawn twenty times a second, also when the frames come a little early, each as the
// plain pass draws it.
TEST_F(PictureCheck, InFlightTheCarIsDrawnTwentyTimesASecond) {
    ResetRenderPasses();
    models::ModelFrame& root = *g_pCarModel->m_pRoot;
    const platform::Matrix startPose = root.TransformationMatrix;
    const int mode = g_nAppMode;
    g_nAppMode = MODE_FLIGHT;
    for (const float early : {0.0f, 0.001f}) {
        g_fElapsed = 1.0f / 60 - early;
        int pictures = 0;
        for (int frame = 0; frame < 60; ++frame) {
            root.TransformationMatrix = platform::MatrixRotationY(0.01f * float(frame)) * startPose;
            models::UpdateCombinedMatrices(&root, &g_mWorld);
            pictures += RenderFrame().car;
        }
        EXPECT_GE(pictures, 19) << early;
        EXPECT_LE(pictures, 21) << early;
    }
    g_fElapsed = 1.0f / 30;
    root.TransformationMatrix = platform::MatrixRotationY(0.7f) * startPose;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    ExpectSamePictureAsPlainPass("turned in flight");
    g_nAppMode = mode;
    g_fElapsed = 0;
    root.TransformationMatrix = startPose;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
}

models::ModelFrame* NamedCarFrame(const std::string& name) {
    models::ModelFrame* found = nullptr;
    models::WalkFrames(g_pCarModel->m_pRoot, [&](models::ModelFrame& frame) {
        if (!found && frame.Name == name) found = &frame;
    });
    return found;
}

// A frame render, with the primitives it submitted to the device.
struct CountedRender {
    bool car = false;
    GLuint primitives = 0;
};

CountedRender RenderCounted() {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    CountedRender counted;
    counted.car = RenderFrame().car;
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &counted.primitives);
    glDeleteQueries(1, &query);
    return counted;
}

long Area(const platform::PixelRect& r) { return r.Empty() ? 0 : long(r.Width()) * r.Height(); }

// Parts that move while the rest of the car stands still are drawn again only where they
// were and are, over a kept picture of the still parts: each picture matches a whole
// drawing of the same pose, and once the still parts are kept a frame submits under a
// sixth of the car's faces and reads back less than the car. At the start-up view, turned,
// and far away where a coarser level of the mesh is drawn; as shaped and with the outline
// softened for a blending desktop.
TEST_F(PictureCheck, PartsMovingAloneAreDrawnOverTheStillPartsAsAWholeDrawingDrawsThem) {
    using Step = std::vector<std::pair<const char*, platform::Matrix>>;
    const Step FANS = {{"LB_FAN", platform::MatrixRotationZ(0.4f)},
                       {"RB_FAN", platform::MatrixRotationZ(-0.4f)},
                       {"LF_FAN", platform::MatrixRotationY(0.4f)},
                       {"RF_FAN", platform::MatrixRotationY(0.4f)}};
    const Step OPEN = {{"ZEP_LEFT_DOOR", platform::MatrixRotationZ(0.5f)}};
    const Step SHUT = {{"ZEP_LEFT_DOOR", platform::MatrixRotationZ(-1.0f)}};
    Step both = FANS;
    both.insert(both.end(), OPEN.begin(), OPEN.end());
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the fans spinning", {FANS, FANS, FANS}},
        // Shut at once, the door leaves where it stood open.
        {"a door swinging", {OPEN, OPEN, SHUT}},
        // The door joins the moving parts: the still parts are drawn again without it.
        {"a door swinging while the fans spin", {FANS, both, both, FANS}},
    };
    models::ModelFrame& root = *g_pCarModel->m_pRoot;
    std::vector<std::pair<models::ModelFrame*, platform::Matrix>> start{{&root, root.TransformationMatrix}};
    for (const char* name : {"LB_FAN", "RB_FAN", "LF_FAN", "RF_FAN", "ZEP_LEFT_DOOR"}) {
        models::ModelFrame* frame = NamedCarFrame(name);
        ASSERT_NE(frame, nullptr) << name;
        start.emplace_back(frame, frame->TransformationMatrix);
    }
    // The car turned in its own space, then moved in the world's.
    struct Pose {
        const char* name;
        platform::Matrix turn, move;
    };
    const platform::Matrix eye = platform::MatrixInverse(g_mView).value();
    const platform::Matrix& place = root.CombinedMatrix;
    const platform::Vector3 away{place.m[3][0] - eye.m[3][0], place.m[3][1] - eye.m[3][1], place.m[3][2] - eye.m[3][2]};
    const Pose POSES[] = {{"", platform::MatrixIdentity(), platform::MatrixIdentity()},
                          {", turned", platform::MatrixRotationY(0.7f) * platform::MatrixTranslation(3, 0, 0),
                           platform::MatrixIdentity()},
                          // Twice as far from the eye, the car is drawn with a coarser level of its mesh.
                          {", far away", platform::MatrixIdentity(), platform::MatrixTranslation(away.x, away.y, away.z)}};
    const Pose* pose = POSES;
    auto restart = [&] {
        for (auto& [frame, matrix] : start) frame->TransformationMatrix = matrix;
        root.TransformationMatrix = pose->turn * root.TransformationMatrix * pose->move;
        models::UpdateCombinedMatrices(&root, &g_mWorld);
    };
    auto take = [&](const Step& step) {
        for (const auto& [name, swing] : step)
            NamedCarFrame(name)->TransformationMatrix = swing * NamedCarFrame(name)->TransformationMatrix;
        models::UpdateCombinedMatrices(&root, &g_mWorld);
    };
    // Where a moved part's area ends, the rasteriser may change a pixel beside the
    // scissor, so those pictures may differ along a short seam, which softening widens.
    auto check = [&](const Case& c, int seam) {
        restart();
        ResetRenderPasses();
        const CountedRender whole = RenderCounted();
        ASSERT_TRUE(whole.car);
        if (pose == &POSES[2]) {
            ASSERT_NE(&CarModelToDraw(*g_pCarModel, g_mView, g_mCarProjection, g_nCarWindowHeight), g_pCarModel.get());
        }
        const platform::PixelRect car =
            models::ProjectedRect(*g_pCarModel, g_mView * g_mCarProjection, g_nCarWindowWidth, g_nCarWindowHeight);
        std::vector<std::vector<uint32_t>> partly;
        CountedRender last;
        for (const Step& step : c.steps) {
            take(step);
            g_carSurfaces.changed = {};
            last = RenderCounted();
            ASSERT_TRUE(last.car);
            partly.push_back(CarPicture());
            EXPECT_LT(Area(g_carSurfaces.changed), Area(car)) << "a whole drawing";
        }
        // By the last step the still parts are kept.
        EXPECT_LT(last.primitives * 6, whole.primitives);
        restart();
        for (size_t k = 0; k < c.steps.size(); ++k) {
            take(c.steps[k]);
            ResetRenderPasses();
            ASSERT_TRUE(RenderFrame().car);
            EXPECT_LE(DifferingPixels(CarPicture(), partly[k], 2), seam) << "step " << k + 1;
        }
    };
    auto checkAll = [&](const char* samples, int seam) {
        for (const Pose& p : POSES)
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + p.name + samples);
                pose = &p;
                check(c, seam);
            }
    };

    g_bShowPanel = 0;  // the panel's pass would add its own primitives
    checkAll("", 2);
    const platform::SurfaceDesc& desc = g_carSurfaces.surface->Desc();
    ASSERT_TRUE(Succeeded(framework::GetDevice()->CreateOffscreenPlainSurface(
        desc.width, desc.height, platform::Format::A8R8G8B8, platform::Pool::SystemMemory, g_carSurfaces.unsoftened)));
    checkAll(", softened", 2);
    g_carSurfaces.unsoftened.reset();
    pose = POSES;
    restart();
    ResetRenderPasses();
    g_bShowPanel = 1;
}

TEST_F(PictureCheck, TheTurntableShowsItsKeptPicturesFromTheSecondTurnOn) {
    ResetRenderPasses();
    g_nAppMode = MODE_IDLE;
    g_bAutoSpin = 1;
    g_bFadeIn = 0;
    models::ModelFrame& root = *g_pCarModel->m_pRoot;
    const platform::Matrix start = root.TransformationMatrix;
    // Turns the car to a number of turntable steps.
    auto turnTo = [&](float steps) {
        root.TransformationMatrix = platform::MatrixRotationY(steps * 2 * platform::PI / TURNTABLE_STEPS);
        for (int c = 0; c < 3; ++c) root.TransformationMatrix.m[3][c] = start.m[3][c];
        models::UpdateCombinedMatrices(&root, &g_mWorld);
    };
    turnTo(10);
    ASSERT_TRUE(RenderFrame().car);
    EXPECT_EQ(TurntablePicturesBytes(), 0u) << "the first frame of a setting is not kept";
    turnTo(20.1f);
    ASSERT_TRUE(RenderFrame().car);
    const std::vector<uint32_t> drawn = CarPicture();
    const size_t kept = TurntablePicturesBytes();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 200u * 1024);
    turnTo(20.3f);  // the same step of the turntable
    EXPECT_FALSE(RenderFrame().car);
    turnTo(30);
    ASSERT_TRUE(RenderFrame().car);

    turnTo(19.8f);  // the second turn: the kept picture of the step
    ASSERT_TRUE(RenderFrame().car);
    EXPECT_EQ(CarPicture(), drawn);
    turnTo(20);
    DrawPlainCarPass();
    EXPECT_LE(DifferingPixels(CarPicture(), drawn, 2), 40);

    // A part that moves drops the pictures.
    ResetRenderPasses();
    RenderFrame();
    turnTo(21);
    RenderFrame();
    EXPECT_GT(TurntablePicturesBytes(), 0u);
    models::ModelFrame& part = *root.pFrameFirstChild;
    part.TransformationMatrix.m[3][1] += 0.5f;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    RenderFrame();
    EXPECT_EQ(TurntablePicturesBytes(), 0u);
    part.TransformationMatrix.m[3][1] -= 0.5f;
    root.TransformationMatrix = start;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    g_bFadeIn = 1;
}

}  // namespace
