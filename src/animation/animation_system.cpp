/*
 * Keeps the pose and animation library, converts between editor slider positions and angles, and
 * poses a model's frames. The system owns its entries, while animation slots and the global
 * selections hold plain pointers into it, so removal clears those before an entry is destroyed.
 * Slots also carry a pose identifier, from which LinkSlots rebuilds the pointers. ApplyPose needs
 * FillBoneTable to have run, since it takes its frame numbers from that table.
 */
#include "animation/animation_system.h"

#include <algorithm>

#include "models/model.h"
#include "models/model_pose.h"
#include "shared/camera.h"

void FillBoneTable() {
    for (int b = 0; b < BONE_COUNT; ++b) g_anBoneFrame[b] = BONE_TABLE[b].frameNumber;
}

// Clear also resets the global selections, which would otherwise outlive the entries they point
// to.
CAnimationSystem::~CAnimationSystem() { Clear(); }

std::unique_ptr<CPose> CAnimationSystem::NewPose() { return std::make_unique<CPose>(); }

CPose* CAnimationSystem::AddPose(std::unique_ptr<CPose> pose) {
    m_Poses.push_back(std::move(pose));
    // The pointer stays valid as the vector grows, because only the unique_ptrs move.
    return m_Poses.back().get();
}

CAnimation* CAnimationSystem::AddAnimation(std::unique_ptr<CAnimation> animation) {
    m_Animations.push_back(std::move(animation));
    return m_Animations.back().get();
}

void CAnimationSystem::RemovePose(CPose* pose) {
    auto it = std::find_if(m_Poses.begin(), m_Poses.end(), [pose](const auto& p) { return p.get() == pose; });
    if (it == m_Poses.end()) return;
    for (auto& animation : m_Animations)
        for (CPoseSlot& slot : animation->m_aSlots)
            if (slot.m_pPose == pose) slot.m_pPose = nullptr;
    if (g_pCurrentPose == pose) g_pCurrentPose = nullptr;
    m_Poses.erase(it);
}

void CAnimationSystem::RemoveAnimation(CAnimation* animation) {
    auto it = std::find_if(m_Animations.begin(), m_Animations.end(),
                           [animation](const auto& a) { return a.get() == animation; });
    if (it == m_Animations.end()) return;
    if (g_pCurrentAnimation == animation) g_pCurrentAnimation = nullptr;
    m_Animations.erase(it);
}

CPose* CAnimationSystem::FindPose(std::int32_t id) const {
    if (id == -1) return nullptr;
    for (const auto& pose : m_Poses)
        if (pose->m_nId == id) return pose.get();
    return nullptr;
}

// The next pose identifier is not reset here, so numbering carries on across loads.
void CAnimationSystem::Clear() {
    m_Poses.clear();
    m_Animations.clear();
    g_pCurrentPose = nullptr;
    g_pCurrentAnimation = nullptr;
}

std::uint32_t CAnimationSystem::AllocatePoseId() { return g_nNextPoseId++; }

// Only an id at or above the next one moves it, so that poses read in any order leave
// the next id one past the largest of them.
void CAnimationSystem::NoteLoadedPoseId(std::int32_t id) {
    if (std::uint32_t(id) >= g_nNextPoseId) g_nNextPoseId = std::uint32_t(id) + 1;
}

// Identifiers 3 and 7 give 8; an empty library gives 1.
std::int32_t CAnimationSystem::NextAnimationId() const {
    std::uint32_t largest = 0;
    for (const auto& animation : m_Animations) largest = std::max(largest, std::uint32_t(animation->m_nId));
    return std::int32_t(largest + 1);
}

void CAnimationSystem::LinkSlots(CAnimation& animation) const {
    for (CPoseSlot& slot : animation.m_aSlots) {
        slot.m_pPose = FindPose(slot.m_nPoseId);
        // An identifier without a pose is dropped, so a pose that later gets that number does not
        // appear in this slot.
        if (!slot.m_pPose) slot.m_nPoseId = -1;
    }
}

// Slider 500 gives (0.5 − 0.25) × 2π, a quarter turn.
float AngleFromSlider(int value) { return (0.5f - float(value) * 0.0005f) * 6.2831855f; }

// Truncated toward zero; an angle too large for an int gives the int's nearest end.
int SliderFromAngle(float angle) {
    constexpr float LIMIT = 2147483520.0f;  // the largest float below 2^31
    // The factor is 1 / 2π. Clamping comes before the cast because converting an out-of-range
    // float to int is undefined.
    return int(std::clamp((0.5f - angle * 0.15915494f) * 2000.0f, -LIMIT, LIMIT));
}

platform::Quaternion BoneRotation(const CPose& pose, int bone) {
    const float* angles = &pose.m_afAngles[3 * bone];
    // Angles are stored pitch, yaw, roll, but the function takes yaw first.
    return platform::QuaternionRotationYawPitchRoll(angles[1], angles[0], angles[2]);
}

void ApplyPose(models::CModel& model, const CPose& pose) {
    if (!model.m_pRoot) return;
    for (int b = 0; b < BONE_COUNT; ++b) {
        const platform::Quaternion q = BoneRotation(pose, b);
        // Both ends are the same rotation, so nothing is blended.
        models::SetFrameSlerp(model, g_anBoneFrame[b], q, q, 0.0f);
    }
    models::UpdateCombinedMatrices(model.m_pRoot, &g_mWorld);
}

// The editor is not owned: its owner must pass null here before destroying it.
void CAnimationSystem::SetEditor(IAnimationEditor* pEditor) { m_pEditor = pEditor ? pEditor : &m_noEditor; }
