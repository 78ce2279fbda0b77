// The editor's preview of the current animation on the car.
#include <algorithm>

#include "animation/animation_system.h"
#include "models/model.h"
#include "models/model_pose.h"
#include "shared/camera.h"

namespace {

// Segment s runs from slot s to slot s + 1, so the highest start is two below SLOT_COUNT and
// m_nSegment + 1 stays a valid index.
constexpr unsigned LAST_SEGMENT = SLOT_COUNT - 2;

bool HasPose(const CAnimation& animation, unsigned slot) { return animation.m_aSlots[slot].m_pPose != nullptr; }

}  // namespace

// Searches from the top, so empty slots lower down do not shorten the range. An animation without
// poses leaves the earlier range in place.
void CAnimationSystem::SetPreviewRange(const CAnimation& animation) {
    for (unsigned slot = SLOT_COUNT; slot-- > 0;) {
        if (!HasPose(animation, slot)) continue;
        m_nLastSlot = slot;
        m_fEndTime = animation.m_aSlots[slot].m_fTime;
        return;
    }
}

// Reads g_pCurrentAnimation unchecked: callers test it first.
float CAnimationSystem::SlotTime(unsigned slot) const { return g_pCurrentAnimation->m_aSlots[slot].m_fTime; }

// With slot times 2 and 4, a time of 3 gives 0.5. The result is not clamped when the time lies
// outside the segment.
float CAnimationSystem::SegmentFraction() const {
    if (!g_pCurrentAnimation) return 0.0f;
    const float start = SlotTime(m_nSegment), end = SlotTime(m_nSegment + 1);
    if (end > start) return (m_fTime - start) / (end - start);
    // Equal or falling slot times: the segment jumps to its second pose once past its start.
    return m_fTime > start ? 1.0f : 0.0f;
}

// Copies both end poses, so later edits to a slot show only after another load. If the end slot is
// empty, the rotations loaded before stay.
void CAnimationSystem::LoadSegment() {
    if (!g_pCurrentAnimation) return;
    const CAnimation& animation = *g_pCurrentAnimation;
    const CPose* to = animation.m_aSlots[m_nSegment + 1].m_pPose;
    if (!to) return;
    // A segment starting at an empty slot holds the pose it leads to.
    const CPose* from = HasPose(animation, m_nSegment) ? animation.m_aSlots[m_nSegment].m_pPose : to;
    for (int b = 0; b < BONE_COUNT; ++b) {
        m_aqFrom[b] = BoneRotation(*from, b);
        m_aqTo[b] = BoneRotation(*to, b);
    }
}

// The combined matrices are rebuilt last because they derive from the frames posed in the loop.
void CAnimationSystem::ApplyPreview(float f) {
    if (!g_pCurrentAnimation || !g_pCarModel || !g_pCarModel->m_pRoot) return;
    for (int b = 0; b < BONE_COUNT; ++b) models::SetFrameSlerp(*g_pCarModel, g_anBoneFrame[b], m_aqFrom[b], m_aqTo[b], f);
    models::UpdateCombinedMatrices(g_pCarModel->m_pRoot, &g_mWorld);
}

// Leaves m_fTime alone: callers set it to match the segment.
void CAnimationSystem::EnterSegment(unsigned s) {
    m_nSegment = std::min(s, LAST_SEGMENT);
    m_pEditor->MarkSlot(m_nSegment);
    LoadSegment();
}

void CAnimationSystem::ShowTimeFraction() { m_pEditor->ShowTime(m_fEndTime > 0.0f ? m_fTime / m_fEndTime : 0.0f); }

void CAnimationSystem::UpdatePreview(float dt) {
    if (!g_pCurrentAnimation || !m_bPlaying || m_bPaused) return;
    m_fTime += dt;
    // Wraps to exactly zero; the overshoot is dropped.
    if (m_fTime > m_fEndTime) {
        m_fTime = 0.0f;
        EnterSegment(0);
    } else if (m_nSegment < LAST_SEGMENT && m_fTime > SlotTime(m_nSegment + 1)) {
        EnterSegment(m_nSegment + 1);
    }
    ShowTimeFraction();
    ApplyPreview(SegmentFraction());
}

void CAnimationSystem::Play() {
    if (!g_pCurrentAnimation) return;
    m_bPlaying = 1;
    m_bPaused = 0;
    m_fTime = 0.0f;
    // Playback ends at the first gap: with poses in slots 0, 1, 2 and 4, the end is slot 2's time.
    // If slot 0 is empty, the earlier end time stays.
    if (HasPose(*g_pCurrentAnimation, 0)) {
        unsigned last = 0;
        while (last + 1 < SLOT_COUNT && HasPose(*g_pCurrentAnimation, last + 1)) ++last;
        m_fEndTime = SlotTime(last);
    }
    EnterSegment(0);
}

void CAnimationSystem::Stop() {
    if (!g_pCurrentAnimation) return;
    m_bPlaying = 0;
    m_bPaused = 0;
    m_fTime = 0.0f;
    EnterSegment(0);
    m_pEditor->ShowTime(0.0f);
    ApplyPreview(0.0f);
}

void CAnimationSystem::TogglePause() {
    if (!g_pCurrentAnimation) return;
    m_bPaused = 1 - m_bPaused;
}

void CAnimationSystem::StepBack() {
    if (!g_pCurrentAnimation) return;
    // Playing and paused together hold the preview: UpdatePreview returns early, and the frame
    // step poses the car from the sliders only while m_bPlaying is 0.
    m_bPlaying = 1;
    m_bPaused = 1;
    // From inside the last segment the first step back goes to that segment's start.
    const bool lastSegment = m_nSegment + 1 == m_nLastSlot;
    // With m_nLastSlot 3, segment 2 at fraction 0.5 returns to its own start; a second step, now
    // at fraction 0, enters segment 1.
    if (m_nSegment > 0 && (!lastSegment || SegmentFraction() < 0.1f)) --m_nSegment;
    EnterSegment(m_nSegment);
    m_fTime = SlotTime(m_nSegment);
    ShowTimeFraction();
    ApplyPreview(SegmentFraction());
}

void CAnimationSystem::StepForward() {
    if (!g_pCurrentAnimation) return;
    m_bPlaying = 1;
    m_bPaused = 1;
    const unsigned last = std::min(m_nLastSlot, unsigned(SLOT_COUNT - 1));
    if (m_nSegment < last) {
        const unsigned slot = m_nSegment + 1;
        m_pEditor->MarkSlot(slot);
        // For a last slot at time 10 the preview stands at 9.98 in the segment before it, so the
        // time stays below the end and resuming does not wrap at once.
        if (slot == last) {
            // The last slot shows as the end of the last segment, not the start of one after it.
            m_fTime = SlotTime(slot) * 0.998f;
            m_nSegment = slot > 0 ? slot - 1 : 0;
        } else {
            m_fTime = SlotTime(slot);
            m_nSegment = slot;
        }
    }
    LoadSegment();
    ShowTimeFraction();
    ApplyPreview(SegmentFraction());
}

void CAnimationSystem::Seek(float fraction) {
    if (!g_pCurrentAnimation) return;
    m_bPaused = 1;
    m_bPlaying = 1;
    // The fraction is of m_fEndTime, the same scale ShowTimeFraction reports.
    m_fTime = fraction * m_fEndTime;
    if (m_fTime < SlotTime(m_nSegment)) EnterSegment(m_nSegment > 0 ? m_nSegment - 1 : 0);
    if (m_fTime > m_fEndTime) {
        m_fTime = 0.0f;
        EnterSegment(0);
    } else if (m_nSegment < LAST_SEGMENT && m_fTime > SlotTime(m_nSegment + 1)) {
        EnterSegment(m_nSegment + 1);
    }
    ApplyPreview(SegmentFraction());
}

// Unlike Stop, keeps the playing and paused flags, so a running preview carries on from the start.
void CAnimationSystem::ResetPreview() {
    if (!g_pCurrentAnimation) return;
    m_fTime = 0.0f;
    EnterSegment(0);
    m_pEditor->ShowTime(0.0f);
    ApplyPreview(0.0f);
}
