// Posing a model's named frames on top of their modelled transforms, and finding the
// car frame under the cursor.
#pragma once

#include <array>

#include "models/model.h"
#include "platform/maths.h"
#include "platform/window.h"

namespace models {

inline constexpr int NO_FRAME_HIT = 102;

// The car frames a double click can hit, in the order they are tried; on equal
// distances the earlier one wins.
inline constexpr std::array<int, 29> PICK_CANDIDATES = {100, 101, 3,  4,  92, 76, 42, 59, 35, 52,
                                                        68,  84,  11, 12, 9,  10, 47, 37, 58, 60,
                                                        91,  93,  75, 77, 13, 15, 16, 14, 32};

// The named frame of that number, or null for a number outside the table or an empty entry.
ModelFrame* NamedFrame(const CModel& model, int number);

// The frame's local transform becomes the rotation (roll, then pitch, then yaw, in its own
// space) followed by its rest transform, so zero angles show it as modelled. The caller
// then updates the combined matrices.
void SetFrameRotation(CModel& model, int number, float pitch, float yaw, float roll);
// As SetFrameRotation, with the rotation interpolated from a to b by the fraction.
void SetFrameSlerp(CModel& model, int number, platform::Quaternion a, platform::Quaternion b,
                   float fraction);

// Whether the ray hits the frame's mesh (or, for a frame without one, its first child's),
// tested in that frame's space with the direction normalised there; the distance is in
// that space's units.
bool IntersectFrame(const CModel& model, platform::Vector3 origin, platform::Vector3 direction,
                    int number, float* pDistance);

// Whether the two models have the same frames: the same names in the same tree, so that
// one can be posed as the other stands.
bool HasSameFrames(const CModel& a, const CModel& b);
// Poses `to` as `from` stands: each frame takes the local and combined matrices of the
// frame at its place in `from`. The two must have the same frames.
void CopyPose(const CModel& from, CModel& to);

// The world direction of the ray from the eye through a cursor position of the virtual
// full-screen view (half the screen width scales both axes).
platform::Vector3 CursorRayDirection(platform::Point cursor);

// The nearest candidate hit by the ray through the cursor, or NO_FRAME_HIT. A window
// carried by a candidate counts as that candidate; a drawn surface that belongs to no
// candidate (the hull) in front of the nearest hit hides it, so parts answer only where
// they can be seen.
int PickAt(CModel& model, platform::Point cursor, platform::Vector3* pDirection, float* pDistance);

}  // namespace models
