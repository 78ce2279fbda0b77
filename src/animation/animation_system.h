// The car's poses and animations, and the state machines that swing its parts.
//
// A bone is one named frame of the car whose local transform is rotated on top of its
// modelled transform; a pose holds three angles per bone, an animation up to sixteen
// timed poses. Outside the editor the parts are moved by five part groups and four fans
// instead of by poses.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "animation/animation_editor.h"
#include "platform/maths.h"
#include "shared/frame_input.h"

namespace models {
class CModel;
}

constexpr int BONE_COUNT = 15;
constexpr int SLOT_COUNT = 16;
constexpr int NAME_LENGTH = 40;  // wide characters, terminator included

struct BoneRow {
    const char* label;
    int frameNumber;
};

// Bones 9 to 14 all drive frame 50; applied in index order, bone 14 is the one that stays.
inline constexpr std::array<BoneRow, BONE_COUNT> BONE_TABLE = {{
    {"ZEP_SCENE_ROOT", 1},
    {"ZEP_LEFT_DOOR", 3},
    {"ZEP_RIGHT_DOOR", 4},
    {"LEFT_FRONT_WING_EXT", 35},
    {"LF_NACELL", 36},
    {"R_HAND", 53},
    {"L_ARM", 69},
    {"L_FORE_ARM", 85},
    {"L_HAND", 42},
    {"R_LEG_UPPER_SLEEVE", 50},
    {"R_LEG_LOWER_SLEEVE", 50},
    {"R_FOOT", 50},
    {"L_LEG_UPPER_SLEEVE", 50},
    {"L_LEG_LOWER_SLEEVE", 50},
    {"L_FOOT", 50},
}};

// The car frame each bone drives; filled by FillBoneTable at start-up.
inline int g_anBoneFrame[BONE_COUNT] = {};
void FillBoneTable();

class CPose {
public:
    std::int32_t m_nId = -1;
    wchar_t m_szName[NAME_LENGTH] = {};
    // Pitch, yaw and roll of each bone in bone order, radians.
    float m_afAngles[3 * BONE_COUNT] = {};
};

class CPoseSlot {
public:
    std::int32_t m_nPoseId = -1;
    CPose* m_pPose = nullptr;
    float m_fTime = 0.0f;
};

class CAnimation {
public:
    std::int32_t m_nId = -1;
    float m_fLeadIn = 0.0f;
    float m_fLeadOut = 0.0f;
    std::array<CPoseSlot, SLOT_COUNT> m_aSlots{};
    wchar_t m_szName[NAME_LENGTH] = {};
};

// Selections of the editor and the preview; they refer to library entries without owning them.
inline CPose* g_pCurrentPose = nullptr;
inline CAnimation* g_pCurrentAnimation = nullptr;
inline std::uint32_t g_nNextPoseId = 0;

constexpr int PART_RETRACTED = 0;
constexpr int PART_EXTENDING = 1;
constexpr int PART_EXTENDED = 2;
constexpr int PART_RETRACTING = 3;

constexpr int SPIN_COUNT = 4;

// Set when a door has fully opened, cleared when it has fully closed.
inline int g_bLeftDoorOpen = 0;
inline int g_bRightDoorOpen = 0;

struct SpinRecord {
    int bActive = 0;
    float fSpeed = 0.0f;  // radians per frame step
};

class CAnimationSystem {
public:
    CAnimationSystem() = default;
    CAnimationSystem(const CAnimationSystem&) = delete;
    CAnimationSystem& operator=(const CAnimationSystem&) = delete;
    ~CAnimationSystem();

    // --- Library ---------------------------------------------------------------
    static std::unique_ptr<CPose> NewPose();
    CPose* AddPose(std::unique_ptr<CPose> pose);
    CAnimation* AddAnimation(std::unique_ptr<CAnimation> animation);
    // Slots that showed the pose keep its identifier but lose the reference, so none
    // can show a deleted pose; their animation's next LinkSlots empties them.
    void RemovePose(CPose* pose);
    void RemoveAnimation(CAnimation* animation);
    CPose* FindPose(std::int32_t id) const;
    void Clear();
    std::uint32_t AllocatePoseId();
    void NoteLoadedPoseId(std::int32_t id);
    std::int32_t NextAnimationId() const;
    void LinkSlots(CAnimation& animation) const;

    std::vector<std::unique_ptr<CPose>> m_Poses;
    std::vector<std::unique_ptr<CAnimation>> m_Animations;

    // --- Editor --------------------------------------------------------------------
    // The editor the file readers and the preview report to; null puts "no editor" back.
    void SetEditor(IAnimationEditor* pEditor);
    IAnimationEditor& Editor() const { return *m_pEditor; }

    // --- Preview player -------------------------------------------------------------
    // Plays g_pCurrentAnimation on g_pCarModel: between two consecutive slots every bone
    // turns by spherical interpolation of the two poses' rotations. Every operation does
    // nothing without a current animation.
    //
    // The editor calls this when it shows, adds or updates an animation: the last used
    // slot becomes the highest slot that has a pose and the end time that slot's time;
    // without any pose both stay.
    void SetPreviewRange(const CAnimation& animation);
    // The rotations of the current segment's two slots.
    void LoadSegment();
    // Turns the bone frames to the segment's rotations interpolated by f (not clamped).
    void ApplyPreview(float f);
    // Once per frame in the edit mode: advances the time by dt, at most one segment a frame.
    void UpdatePreview(float dt);
    // Transport: Play loops from the start; Stop shows slot 0; StepBack, StepForward and
    // Seek (a fraction 0 to 1 of the end time) hold the player on a slot or a time.
    void Play();
    void Stop();
    void TogglePause();
    void StepBack();
    void StepForward();
    void Seek(float fraction);
    // From the start, keeping the play and pause flags; after the editor shows an animation.
    void ResetPreview();
    // (time − t(s)) / (t(s+1) − t(s)) of the current segment s.
    float SegmentFraction() const;

    float m_fTime = 0.0f;
    float m_fEndTime = 0.0f;
    unsigned m_nSegment = 0;  // 0 to 14: from slot s to slot s + 1
    unsigned m_nLastSlot = 0;
    int m_bPlaying = 0;
    int m_bPaused = 0;
    platform::Quaternion m_aqFrom[BONE_COUNT] = {};
    platform::Quaternion m_aqTo[BONE_COUNT] = {};

    // --- Part motions ------------------------------------------------------------
    // Once per frame in the idle, flight and review modes: dt seconds of motion, and the
    // double-clicked part picked under the frame's cursor.
    void UpdatePartMotions(float dt, const FrameInput& input);
    // The reaction to a double click on the part with that named-frame number.
    void ClickPart(int number);
    void ToggleNacelles();
    void ToggleGroupC();
    // Tilts the four nacelles to fraction × their extended angle, leaving the group alone.
    void SetNacelleTilt(float fraction);
    // Group C and the nacelles out, wings and doors in.
    void PrepareForFlight();

    int m_nNacelleState = PART_RETRACTED;
    int m_nWingState = PART_RETRACTED;
    int m_nGroupCState = PART_RETRACTED;
    int m_nLeftDoorState = PART_RETRACTED;
    int m_nRightDoorState = PART_RETRACTED;
    float m_fNacelleAngle = 0.0f;
    float m_fWingAngle = 0.0f;
    float m_fGroupCAngle = 0.0f;
    float m_fLeftDoorAngle = 0.0f;
    float m_fRightDoorAngle = 0.0f;
    std::array<SpinRecord, SPIN_COUNT> m_aSpin{};
    int m_bAnySpin = 0;

private:
    float SlotTime(unsigned slot) const;
    // Moves to segment s, keeping it within 0 to 14, and loads it.
    void EnterSegment(unsigned s);
    void ShowTimeFraction();

    IAnimationEditor* m_pEditor = &m_noEditor;
    NoAnimationEditor m_noEditor;

    void StepGroupC(float dt);
    void SpinFans(float dt);
    void PickClickedPart(platform::Point cursor);

    // The lifted frames' heights as modelled, put back when group C is in again.
    int m_bLiftRestRecorded = 0;
    float m_afLiftRest[2] = {};
};

// The one library and part-motion state, created at start-up.
inline std::unique_ptr<CAnimationSystem> g_pAnimationSystem;

// Editor slider (0 … 2000, right is lower) and angle: 0 is +π, 1000 is 0, 2000 is −π.
float AngleFromSlider(int value);
int SliderFromAngle(float angle);

// The rotation of one bone of a pose: roll, then pitch, then yaw.
platform::Quaternion BoneRotation(const CPose& pose, int bone);

// Poses every bone's frame of the model in bone order and updates its matrices.
void ApplyPose(models::CModel& model, const CPose& pose);
