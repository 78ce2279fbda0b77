// Writes "start_up.xml": the poses and animations the toy starts with. Angles are pitch,
// yaw and roll of each bone, as the car's part motions turn the same frames: the doors
// roll on their roof hinges, the left front wing rolls out about its root, the nacelles
// pitch up about their mounts, and the left front fan turns about its axis.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "animation/animation_files.h"
#include "animation/animation_system.h"

namespace {

// The value is π/2 radians, 90 degrees; twice it makes 180.
constexpr float HALF_TURN = 1.5707964f;
// About 39.6 degrees, in radians like the other angles.
constexpr float NACELLE_UP = 0.6911504f;

// The numbers index the pose's angle array, so renumbering a bone or an axis moves its angles to
// another place in it.
enum Bone { SCENE = 0, LEFT_DOOR = 1, RIGHT_DOOR = 2, WING = 3, NACELLE_LF = 4, NACELLE_RF = 5,
            NACELLE_LB = 6, NACELLE_RB = 7, FAN = 14 };
enum Axis { PITCH = 0, YAW = 1, ROLL = 2 };

struct Angle {
    int bone;
    int axis;
    float value;
};

// Widens character by character, which suits plain ASCII names, and cuts at NAME_LENGTH - 1. No
// terminator is written, so the buffer must arrive zero-filled.
void SetName(wchar_t (&name)[NAME_LENGTH], const char* text) {
    for (int i = 0; text[i] && i < NAME_LENGTH - 1; ++i) name[i] = wchar_t(text[i]);
}

// The system takes over the pose; the returned pointer is what the animations' slots refer to.
CPose* AddPose(CAnimationSystem& system, const char* name, std::initializer_list<Angle> angles) {
    auto pose = CAnimationSystem::NewPose();
    pose->m_nId = std::int32_t(system.AllocatePoseId());
    SetName(pose->m_szName, name);
    // Three angles per bone: the fan's yaw goes to 3 * 14 + 1 = 43. Angles not listed keep what
    // NewPose gave them, and a bone and axis listed twice take the later value.
    for (const Angle& angle : angles) pose->m_afAngles[3 * angle.bone + angle.axis] = angle.value;
    return system.AddPose(std::move(pose));
}

// The slots must be listed in playing order and fit into m_aSlots, as k is their only index; the
// longest list here has nine.
void AddAnimation(CAnimationSystem& system, const char* name, std::initializer_list<std::pair<CPose*, float>> slots) {
    auto animation = std::make_unique<CAnimation>();
    animation->m_nId = system.NextAnimationId();
    SetName(animation->m_szName, name);
    animation->m_fLeadIn = 0.25f;
    animation->m_fLeadOut = 0.5f;
    int k = 0;
    for (const auto& [pose, time] : slots) {
        // A slot holds its pose both by number and by pointer, so the two must be set from the
        // same pose.
        animation->m_aSlots[k].m_nPoseId = pose->m_nId;
        animation->m_aSlots[k].m_pPose = pose;
        animation->m_aSlots[k].m_fTime = time;
        ++k;
    }
    system.AddAnimation(std::move(animation));
}

// Poses come first because the animations need their pointers and numbers. Ids are requested in
// call order, so new entries are best added after the existing ones.
void Build(CAnimationSystem& system) {
    // The doors are mirrored, so they open with opposite signs, while the nacelles share one.
    const Angle doors[] = {{LEFT_DOOR, ROLL, HALF_TURN}, {RIGHT_DOOR, ROLL, -HALF_TURN}};
    const Angle nacelles[] = {{NACELLE_LF, PITCH, NACELLE_UP}, {NACELLE_RF, PITCH, NACELLE_UP},
                              {NACELLE_LB, PITCH, NACELLE_UP}, {NACELLE_RB, PITCH, NACELLE_UP}};
    CPose* rest = AddPose(system, "REST", {});
    CPose* doorsOpen = AddPose(system, "DOORS_OPEN", {doors[0], doors[1]});
    CPose* wingOut = AddPose(system, "WING_OUT", {{WING, ROLL, HALF_TURN}});
    // The wave goes left front, right front, left back, right back. From the second pose on, the
    // nacelle before is still at 0.4 of its lift, about 16 degrees, while the next is fully up, so
    // the movements overlap.
    CPose* wave1 = AddPose(system, "WAVE_LEFT_FRONT", {{NACELLE_LF, PITCH, NACELLE_UP}});
    CPose* wave2 = AddPose(system, "WAVE_RIGHT_FRONT",
                           {{NACELLE_LF, PITCH, NACELLE_UP * 0.4f}, {NACELLE_RF, PITCH, NACELLE_UP}});
    CPose* wave3 = AddPose(system, "WAVE_LEFT_BACK",
                           {{NACELLE_RF, PITCH, NACELLE_UP * 0.4f}, {NACELLE_LB, PITCH, NACELLE_UP}});
    CPose* wave4 = AddPose(system, "WAVE_RIGHT_BACK",
                           {{NACELLE_LB, PITCH, NACELLE_UP * 0.4f}, {NACELLE_RB, PITCH, NACELLE_UP}});
    // Joins the doors, the wing and all four nacelles in one pose, reusing the angles above so
    // that it agrees with the single ones.
    CPose* allOut = AddPose(system, "ALL_OUT", {doors[0], doors[1], {WING, ROLL, HALF_TURN}, nacelles[0],
                                                nacelles[1], nacelles[2], nacelles[3]});
    CPose* showLeft = AddPose(system, "SHOW_TURN_LEFT",
                              {{SCENE, PITCH, -0.15f}, {SCENE, YAW, 0.6f}, doors[0], doors[1],
                               {WING, ROLL, HALF_TURN}, nacelles[0], nacelles[1], nacelles[2], nacelles[3],
                               {FAN, YAW, HALF_TURN}});
    // Not a mirror of the left turn: the wing is at 45 degrees, the back nacelles are down, and
    // the fan goes on from 90 to 180 degrees.
    CPose* showRight = AddPose(system, "SHOW_TURN_RIGHT",
                               {{SCENE, PITCH, -0.1f}, {SCENE, YAW, -0.6f}, {SCENE, ROLL, 0.08f}, doors[0],
                                doors[1], {WING, ROLL, HALF_TURN * 0.5f}, nacelles[0], nacelles[1],
                                {FAN, YAW, 2 * HALF_TURN}});

    // Naming the open pose at both 1.0 and 2.0 gives a stretch that starts and ends with open
    // doors. Each animation here begins and ends with the rest pose.
    AddAnimation(system, "DOORS_OPEN", {{rest, 0.0f}, {doorsOpen, 1.0f}, {doorsOpen, 2.0f}, {rest, 3.0f}});
    AddAnimation(system, "WING_OUT", {{rest, 0.0f}, {wingOut, 1.2f}, {wingOut, 2.2f}, {rest, 3.4f}});
    AddAnimation(system, "NACELLE_WAVE", {{rest, 0.0f}, {wave1, 0.5f}, {wave2, 1.0f}, {wave3, 1.5f},
                                          {wave4, 2.0f}, {rest, 2.6f}});
    // The last three steps go back through earlier poses, so the show folds up in stages.
    AddAnimation(system, "FULL_SHOW", {{rest, 0.0f}, {doorsOpen, 1.0f}, {wingOut, 2.0f}, {allOut, 3.0f},
                                       {showLeft, 4.5f}, {showRight, 6.0f}, {allOut, 7.5f}, {doorsOpen, 8.5f},
                                       {rest, 9.5f}});
}

}  // namespace

// Exits with 2 for wrong usage, 1 when the file cannot be written and 0 on success, so a build
// script can tell them apart.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_animations <assets folder>\n");
        return 2;
    }
    CAnimationSystem system;
    Build(system);
    const std::filesystem::path path = std::filesystem::path(argv[1]) / STARTUP_ANIMATION_FILE;
    if (!SaveMarkup(system, path)) {
        std::fprintf(stderr, "make_animations: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
