/*
 * Animates the car's folding parts, doors and fans by turning numbered model frames. Clicks,
 * toggles and flight preparation set a part's state or a fan's speed; UpdatePartMotions, given the
 * time step, then carries each angle towards the end its state names, writes it to the frames and
 * refreshes the combined matrices. The door flags change only when a door reaches an end, and both
 * the bell and the click rules read them. The car model may be null throughout: the states still
 * advance, but no frame is touched.
 */
#include <cmath>
#include <initializer_list>

#include "animation/animation_system.h"
#include "models/model.h"
#include "models/model_pose.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"
#include "sound/sound_effects.h"

namespace {

constexpr float NACELLE_EXTENDED = 0.6911504f;
constexpr float WING_EXTENDED = 1.5707964f;
constexpr float GROUP_C_EXTENDED = 1.8325852f;
constexpr float LEFT_DOOR_EXTENDED = 1.5707964f;
constexpr float RIGHT_DOOR_EXTENDED = -1.5707964f;
constexpr float NACELLE_SPEED = 0.6f;
constexpr float WING_SPEED = 1.2f;
constexpr float GROUP_C_SPEED = 1.2f;
constexpr float DOOR_SPEED = 1.5f;

constexpr int NACELLE_FRAMES[] = {53, 69, 36, 85};
constexpr int WING_FRAMES[] = {35, 52, 68, 84};
constexpr int LEFT_DOOR_FRAME = 3;
constexpr int RIGHT_DOOR_FRAME = 4;
constexpr int HATCH_FRAME = 14;
constexpr int FLAP_FRAMES[] = {16, 15};
constexpr int LIFT_FRAMES[] = {26, 33};
constexpr float LIFT_SPEEDS[] = {0.3f, 6.0f};  // units per second

constexpr int LEFT_DOOR_SHELL = 101;
constexpr int RIGHT_DOOR_SHELL = 100;

constexpr float ENGINE_FAN_SPEED = 3.8f;
constexpr float CLICKED_FAN_SPEED = 0.6f;
constexpr float FAN_STOP_SPEED = 0.001f;
constexpr float FAN_DRAG = 0.4f;  // per second

enum class FanAxis { RollMinus, RollPlus, YawPlus };
// The frame that turns and the frame a click must hit are different ones: a hit on 92 spins frame
// 88.
struct Fan {
    int frame;
    int clickedFrame;
    FanAxis axis;
};
constexpr Fan FANS[SPIN_COUNT] = {
    {88, 92, FanAxis::RollMinus}, {72, 76, FanAxis::RollPlus}, {50, 42, FanAxis::YawPlus}, {55, 59, FanAxis::YawPlus}};

enum class GroupEvent { None, Moved, ReachedExtended, ReachedRetracted };

// A part under way counts by where it is heading, so the click rules react as soon as a move
// starts.
bool IsOut(int state) { return state == PART_EXTENDED || state == PART_EXTENDING; }
bool IsIn(int state) { return state == PART_RETRACTED || state == PART_RETRACTING; }

// Toggling in mid-move reverses the part from its present angle, since the angle itself is not
// touched.
int Toggled(int state) { return IsIn(state) ? PART_EXTENDING : PART_RETRACTING; }

bool Contains(std::initializer_list<int> numbers, int n) {
    for (int k : numbers)
        if (k == n) return true;
    return false;
}

// Moves the angle towards its goal; a step that would pass it ends exactly there.
GroupEvent StepGroup(int& state, float& angle, float extended, float speed, float dt) {
    if (state == PART_EXTENDING) {
        const float direction = extended > 0 ? 1.0f : -1.0f;
        angle += direction * speed * dt;
        // Multiplying both sides by the sign lets one test serve both directions. With speed 1.5
        // and dt 0.1, the right door at -1.5 steps to -1.65; 1.65 is past 1.5707964, so the angle
        // becomes exactly -1.5707964 and the state extended.
        if (angle * direction >= extended * direction) {
            angle = extended;
            state = PART_EXTENDED;
            return GroupEvent::ReachedExtended;
        }
        return GroupEvent::Moved;
    }
    if (state == PART_RETRACTING) {
        const float direction = extended > 0 ? 1.0f : -1.0f;
        angle -= direction * speed * dt;
        if (angle * direction <= 0) {
            angle = 0;
            state = PART_RETRACTED;
            return GroupEvent::ReachedRetracted;
        }
        return GroupEvent::Moved;
    }
    return GroupEvent::None;
}

void Pitch(int frame, float angle) {
    if (g_pCarModel) models::SetFrameRotation(*g_pCarModel, frame, angle, 0, 0);
}

void Roll(int frame, float angle) {
    if (g_pCarModel) models::SetFrameRotation(*g_pCarModel, frame, 0, 0, angle);
}

// Frame changes touch only local transforms, so the callers run this once after writing all the
// frames of a group.
void UpdateCarMatrices() {
    if (g_pCarModel && g_pCarModel->m_pRoot) models::UpdateCombinedMatrices(g_pCarModel->m_pRoot, &g_mWorld);
}

// The bell rings while exactly one door stands open; it is left alone when both are.
void UpdateDoorBell() {
    if (!g_pSoundEffects) return;
    // The sum works because the flags hold only 0 or 1. The IsPlaying test keeps a ringing bell
    // from being started again when the second door closes.
    if (g_bLeftDoorOpen + g_bRightDoorOpen == 1) {
        if (!g_pSoundEffects->IsPlaying(SoundId::DoorBell)) g_pSoundEffects->Play(SoundId::DoorBell);
    } else if (!g_bLeftDoorOpen && !g_bRightDoorOpen) {
        g_pSoundEffects->Stop(SoundId::DoorBell);
    }
}

void StepDoor(int& state, float& angle, float extended, int frame, int& bOpen, float dt) {
    const GroupEvent event = StepGroup(state, angle, extended, DOOR_SPEED, dt);
    if (event == GroupEvent::None) return;
    if (event == GroupEvent::ReachedExtended || event == GroupEvent::ReachedRetracted) {
        // The flag keeps its old value during the move: an opening door still counts as closed,
        // and a closing one as open until its angle is back at 0. It must be set before the bell
        // is updated.
        bOpen = event == GroupEvent::ReachedExtended;
        UpdateDoorBell();
    }
    Roll(frame, angle);
    UpdateCarMatrices();
}

void StepPlainGroup(int& state, float& angle, float extended, float speed, const int (&frames)[4],
                    void (*pose)(int, float), float dt) {
    // A group at rest writes nothing, which leaves its frames free for others, as SetNacelleTilt
    // needs.
    if (StepGroup(state, angle, extended, speed, dt) == GroupEvent::None) return;
    for (int frame : frames) pose(frame, angle);
    UpdateCarMatrices();
}

platform::Matrix FanRotation(FanAxis axis, float speed) {
    switch (axis) {
    case FanAxis::RollMinus: return platform::MatrixRotationZ(-speed);
    case FanAxis::RollPlus: return platform::MatrixRotationZ(speed);
    case FanAxis::YawPlus: break;
    }
    return platform::MatrixRotationY(speed);
}

}  // namespace

void CAnimationSystem::StepGroupC(float dt) {
    models::ModelFrame* lifts[2] = {};
    for (int k = 0; k < 2; ++k) lifts[k] = g_pCarModel ? models::NamedFrame(*g_pCarModel, LIFT_FRAMES[k]) : nullptr;
    // The rest heights must be taken before the first move below changes them, hence once, on the
    // first call.
    if (!m_bLiftRestRecorded) {
        for (int k = 0; k < 2; ++k)
            if (lifts[k]) m_afLiftRest[k] = lifts[k]->TransformationMatrix.m[3][1];
        m_bLiftRestRecorded = 1;
    }
    if (m_nGroupCState != PART_EXTENDING && m_nGroupCState != PART_RETRACTING) return;

    // The direction is read and the lifts are moved before StepGroup, because its last step
    // changes the state to an end state.
    const float direction = m_nGroupCState == PART_EXTENDING ? 1.0f : -1.0f;
    for (int k = 0; k < 2; ++k)
        if (lifts[k]) lifts[k]->TransformationMatrix.m[3][1] += direction * LIFT_SPEEDS[k] * dt;

    if (StepGroup(m_nGroupCState, m_fGroupCAngle, GROUP_C_EXTENDED, GROUP_C_SPEED, dt) ==
        GroupEvent::ReachedRetracted) {
        // The lifts add up speed times dt with no limit of their own, so their travel varies with
        // the frame times. Putting the recorded height back on each full retraction stops the
        // error from building up over cycles.
        for (int k = 0; k < 2; ++k)
            if (lifts[k]) lifts[k]->TransformationMatrix.m[3][1] = m_afLiftRest[k];
    }
    Pitch(HATCH_FRAME, m_fGroupCAngle);
    for (int frame : FLAP_FRAMES) Roll(frame, m_fGroupCAngle);
    UpdateCarMatrices();
}

void CAnimationSystem::SpinFans(float dt) {
    // Exponential decay makes the speed independent of the frame rate: two steps of 0.05 s slow a
    // fan as much as one of 0.1 s. A clicked fan falls from 0.6 to 0.001 in ln(600) / 0.4, about
    // 16 seconds.
    const float drag = std::exp(-FAN_DRAG * dt);
    m_bAnySpin = 0;
    for (int k = 0; k < SPIN_COUNT; ++k) {
        SpinRecord& spin = m_aSpin[k];
        if (!spin.bActive) continue;
        spin.fSpeed *= drag;
        if (spin.fSpeed < FAN_STOP_SPEED) spin.bActive = 0;
        models::ModelFrame* frame = g_pCarModel ? models::NamedFrame(*g_pCarModel, FANS[k].frame) : nullptr;
        // The rotation stands on the left, so the fan turns about its own origin and the
        // translation in row 3 is kept.
        if (frame) frame->TransformationMatrix = FanRotation(FANS[k].axis, spin.fSpeed) * frame->TransformationMatrix;
        m_bAnySpin |= spin.bActive;
    }
    UpdateCarMatrices();
}

void CAnimationSystem::PickClickedPart(platform::Point cursor) {
    // This return comes before the click state is cleared, so a click made in flight stays
    // pending.
    if (g_nFlightPhase == PHASE_FLYING || g_nClickState != 2) return;
    platform::Vector3 direction;
    float distance = 0;
    int number = g_pCarModel ? models::PickAt(*g_pCarModel, cursor, &direction, &distance) : models::NO_FRAME_HIT;
    g_nClickState = 0;
    if (number == LEFT_DOOR_SHELL) number = LEFT_DOOR_FRAME;
    if (number == RIGHT_DOOR_SHELL) number = RIGHT_DOOR_FRAME;
    ClickPart(number);
}

void CAnimationSystem::UpdatePartMotions(float dt, const FrameInput& input) {
    StepPlainGroup(m_nWingState, m_fWingAngle, WING_EXTENDED, WING_SPEED, WING_FRAMES, Roll, dt);
    StepGroupC(dt);
    StepPlainGroup(m_nNacelleState, m_fNacelleAngle, NACELLE_EXTENDED, NACELLE_SPEED, NACELLE_FRAMES, Pitch, dt);
    StepDoor(m_nLeftDoorState, m_fLeftDoorAngle, LEFT_DOOR_EXTENDED, LEFT_DOOR_FRAME, g_bLeftDoorOpen, dt);
    StepDoor(m_nRightDoorState, m_fRightDoorAngle, RIGHT_DOOR_EXTENDED, RIGHT_DOOR_FRAME, g_bRightDoorOpen, dt);

    if (g_bEngineOn) {
        // Refilled on each step, the speeds cannot decay while the engine runs; once it stops, the
        // fans coast down from there through the branch below.
        for (SpinRecord& spin : m_aSpin) spin = {1, ENGINE_FAN_SPEED};
        SpinFans(dt);
    } else if (m_bAnySpin) {
        SpinFans(dt);
    }
    // Picking comes last, so a clicked part starts to move on the next step.
    PickClickedPart(input.cursor);
}

void CAnimationSystem::ToggleNacelles() {
    PlaySound(SoundId::Activator);
    m_nNacelleState = Toggled(m_nNacelleState);
}

void CAnimationSystem::ToggleGroupC() {
    PlaySound(SoundId::Activator);
    m_nGroupCState = Toggled(m_nGroupCState);
}

// Poses the frames directly and leaves the stored state and angle alone; a nacelle move in
// progress overwrites it on the next step. A fraction of 0.5 gives 0.3455752 radians.
void CAnimationSystem::SetNacelleTilt(float fraction) {
    for (int frame : NACELLE_FRAMES) Pitch(frame, fraction * NACELLE_EXTENDED);
    UpdateCarMatrices();
}

void CAnimationSystem::ClickPart(int n) {
    for (int k = 0; k < SPIN_COUNT; ++k) {
        if (n == FANS[k].clickedFrame) {
            m_aSpin[k] = {1, CLICKED_FAN_SPEED};
            m_bAnySpin = 1;
            return;
        }
    }
    const bool doorsClosed = !g_bLeftDoorOpen && !g_bRightDoorOpen;
    if (Contains({35, 52, 68, 84, 11, 12, 9, 10}, n)) {
        // This must test the wings before they are toggled: group C goes out only along with wings
        // that are about to open. Wings folding back leave it where it is.
        if (IsIn(m_nGroupCState) && IsIn(m_nWingState)) ToggleGroupC();
        PlaySound(SoundId::Activator);
        m_nWingState = Toggled(m_nWingState);
        // Nacelles that are out are sent back whichever way the wings now go; the branch below
        // lets them out only while the wings are in.
        if (IsOut(m_nNacelleState)) {
            PlaySound(SoundId::Activator);
            m_nNacelleState = Toggled(m_nNacelleState);
        }
    } else if (Contains({47, 37, 58, 60, 91, 93, 75, 77}, n)) {
        if (IsIn(m_nWingState)) ToggleNacelles();
    } else if (Contains({13, 15, 16, 14, 32}, n)) {
        if (IsIn(m_nWingState) && doorsClosed) ToggleGroupC();
    } else if (n == LEFT_DOOR_FRAME || n == RIGHT_DOOR_FRAME) {
        // The first door to open brings group C out with it. Closing a door that stands open fails
        // the doorsClosed test and leaves group C alone.
        if (doorsClosed && IsIn(m_nGroupCState)) ToggleGroupC();
        PlaySound(SoundId::Activator);
        int& door = n == LEFT_DOOR_FRAME ? m_nLeftDoorState : m_nRightDoorState;
        door = Toggled(door);
    }
}

// Sends group C and the nacelles out and the wings and doors in, without the click rules. Parts
// already heading the right way are skipped, so a repeated call changes nothing and stays silent;
// several changes share one sound.
void CAnimationSystem::PrepareForFlight() {
    bool changed = false;
    auto send = [&changed](int& state, bool when, int to) {
        if (!when) return;
        state = to;
        changed = true;
    };
    send(m_nGroupCState, IsIn(m_nGroupCState), PART_EXTENDING);
    send(m_nNacelleState, IsIn(m_nNacelleState), PART_EXTENDING);
    send(m_nWingState, IsOut(m_nWingState), PART_RETRACTING);
    send(m_nLeftDoorState, IsOut(m_nLeftDoorState), PART_RETRACTING);
    send(m_nRightDoorState, IsOut(m_nRightDoorState), PART_RETRACTING);
    if (changed) PlaySound(SoundId::Activator);
}
