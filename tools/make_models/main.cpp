// make_models: writes the product's four models, the car's coarser levels, their
// textures and the lobby cube map into the given folder (the repository's assets/),
// checking on the way that the car's frames come out at the numbers the program uses. With --preview DIR it also
// renders the car from a few angles, at rest and with its parts out.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "car_frame_table.h"
#include "models.h"
#include "preview.h"
#include "textures.h"
#include "xfile_writer.h"

using namespace make_models;

namespace {

constexpr float PI = 3.14159265358979f;

// The parts as the program moves them fully out: wings and doors at their end
// angles, nacelles tilted, group C open with its lifts at their travel.
PreviewPose PartsOut() {
    PreviewPose pose;
    for (const char* wing : {"LF_WING", "RF_WING", "LB_WING", "RB_WING"}) pose.rotations[wing] = {0, 0, 1.5707964f};
    for (const char* nacelle : {"LF_NACELLE", "RF_NACELLE", "LB_NACELLE", "RB_NACELLE"}) {
        pose.rotations[nacelle] = {0.6911504f, 0, 0};
    }
    pose.rotations["ZEP_LEFT_DOOR"] = {0, 0, 1.5707964f};
    pose.rotations["ZEP_RIGHT_DOOR"] = {0, 0, -1.5707964f};
    pose.rotations["REAR_HATCH"] = {1.8325852f, 0, 0};
    pose.rotations["LEFT_FIN"] = {0, 0, 1.8325852f};
    pose.rotations["RIGHT_FIN"] = {0, 0, 1.8325852f};
    const float travel = 1.8325852f / 1.2f;
    pose.lifts["REAR_SPOILER"] = 0.3f * travel;
    pose.lifts["BOOSTER"] = 6.0f * travel;
    return pose;
}

// Same as the parts out, but with the wings down: the flight configuration.
PreviewPose Flight() {
    PreviewPose pose = PartsOut();
    for (const char* wing : {"LF_WING", "RF_WING", "LB_WING", "RB_WING"}) pose.rotations.erase(wing);
    pose.rotations.erase("ZEP_LEFT_DOOR");
    pose.rotations.erase("ZEP_RIGHT_DOOR");
    return pose;
}

int CountNamed(const Frame& root) { return static_cast<int>(NumberedNames(root).size()); }

// Every triangle of the car costs on a software rasteriser, so the count is shown.
size_t CountTriangles(const Frame& root) {
    size_t count = 0;
    for (const Frame* frame : WalkOrder(root)) count += frame->mesh.faces.size();
    return count;
}

bool WritePreviews(const std::filesystem::path& dir, const Frame& car,
                   const std::vector<std::pair<std::string, platform::Image>>& textureList,
                   const platform::CubeImage& cube, const Frame& horizon) {
    std::filesystem::create_directories(dir);
    std::map<std::string, platform::Image> textures(textureList.begin(), textureList.end());
    struct Shot {
        const char* name;
        PreviewPose pose;
        PreviewCamera camera;
    };
    const PreviewCamera front{{-16, 9, 22}, {0, -0.5f, 0}, 0.75f};
    const PreviewCamera rear{{18, 10, -20}, {0, -0.5f, 0}, 0.75f};
    const PreviewCamera side{{-30, 2, 0}, {0, -0.5f, 0}, 0.55f};
    const PreviewCamera top{{0, 32, -4}, {0, 0, 0}, 0.7f};
    // The program's own framing: 384 pixels of a 1024-pixel view from z −100.
    const PreviewCamera program{{0, 0, -100}, {0, 0, 3}, 2 * std::atan(12.8f / 103)};
    const std::vector<Shot> shots{
        {"rest_front", {}, front},          {"rest_rear", {}, rear},          {"rest_side", {}, side},
        {"rest_top", {}, top},              {"out_front", PartsOut(), front}, {"out_rear", PartsOut(), rear},
        {"flight_side", Flight(), side},    {"program_view", {}, program},    {"out_program", PartsOut(), program},
    };
    for (const Shot& shot : shots) {
        if (!platform::SavePng(dir / (std::string(shot.name) + ".png"),
                               RenderPreview(car, shot.pose, shot.camera, textures, cube, 384))) {
            return false;
        }
    }
    PreviewPose tilted;
    tilted.rotations["HORIZON"] = {0.3f, 0, 0.4f};
    return platform::SavePng(dir / "horizon.png",
                             RenderPreview(horizon, tilted, {{0, 0, -40}, {0, 0, 0}, 0.6f}, textures, cube, 256));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_models ASSETS_DIR [--preview DIR]\n");
        return 2;
    }
    try {
        const std::filesystem::path out = argv[1];
        std::filesystem::create_directories(out);
        const Frame car = BuildCar(Detail{});
        const Frame path = BuildPath(), logo = BuildLogo(), horizon = BuildHorizon();
        const int total = CountNamed(car) + CountNamed(path) + CountNamed(logo) + CountNamed(horizon);
        if (total >= models::MAX_NAMED_FRAMES) {
            std::fprintf(stderr, "make_models: %d named frames, the program holds fewer than %d\n", total,
                         models::MAX_NAMED_FRAMES);
            return 1;
        }
        bool ok = WriteXFile(out / "zephra_6.X", car) && WriteXFile(out / "Z_zephra_path.X", path) &&
                  WriteXFile(out / "POMLY_LOGO.x", logo) && WriteXFile(out / "horizon.X", horizon);
        std::string levelTriangles;
        for (const CarLevel& level : CAR_LEVELS) {
            const Frame coarser = BuildCar(level.detail);
            ok = ok && WriteXFile(out / level.file, coarser);
            levelTriangles += " " + std::to_string(CountTriangles(coarser));
        }
        const auto textures = MakeTextures();
        for (const auto& [name, image] : textures) ok = ok && platform::SavePng(out / name, image);
        const platform::CubeImage cube = MakeLobbyCube(128);
        ok = ok && platform::SaveCubeDds(out / "lobbycube.dds", cube);
        if (ok && argc >= 4 && std::strcmp(argv[2], "--preview") == 0) {
            ok = WritePreviews(argv[3], car, textures, cube, horizon);
        }
        if (!ok) {
            std::fprintf(stderr, "make_models: could not write into %s\n", out.c_str());
            return 1;
        }
        std::printf("make_models: %d named frames (car %d), car %zu triangles, its levels%s\n", total,
                    CountNamed(car), CountTriangles(car), levelTriangles.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_models: %s\n", e.what());
        return 1;
    }
}
