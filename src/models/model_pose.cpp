#include "models/model_pose.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "shared/camera.h"

namespace models {

using platform::Matrix;
using platform::Quaternion;
using platform::Vector3;

namespace {

void SetFrameQuaternion(CModel& model, int number, Quaternion q) {
    ModelFrame* frame = NamedFrame(model, number);
    if (!frame) return;
    frame->TransformationMatrix = platform::MatrixRotationQuaternion(q) * frame->RestMatrix;
}

const Mesh* FrameMesh(const ModelFrame& frame) {
    if (frame.pMeshContainer) return &frame.pMeshContainer->MeshData;
    const ModelFrame* child = frame.pFrameFirstChild;
    if (child && child->pMeshContainer) return &child->pMeshContainer->MeshData;
    return nullptr;
}

// The ray in the frame's own space, its direction normalised there, and where it first
// meets the mesh.
struct FrameHit {
    Vector3 origin, direction;
    float distance;  // in the frame's units
};

std::optional<FrameHit> HitInFrame(const ModelFrame& frame, const Mesh& mesh, Vector3 origin, Vector3 direction) {
    const std::optional<Matrix> inverse = platform::MatrixInverse(frame.CombinedMatrix);
    if (!inverse) return std::nullopt;
    const Vector3 localOrigin = platform::TransformCoord(origin, *inverse);
    const Vector3 localDirection = platform::Normalize(platform::TransformNormal(direction, *inverse));
    const std::optional<MeshHit> hit = IntersectMesh(mesh, localOrigin, localDirection);
    if (!hit) return std::nullopt;
    return FrameHit{localOrigin, localDirection, hit->distance};
}

// Distance from the origin, in world units, to the nearest face of the mesh on the ray.
std::optional<float> WorldHitDistance(const ModelFrame& frame, const Mesh& mesh, Vector3 origin, Vector3 direction) {
    const std::optional<FrameHit> hit = HitInFrame(frame, mesh, origin, direction);
    if (!hit) return std::nullopt;
    const Vector3 point = platform::TransformCoord(hit->origin + hit->direction * hit->distance, frame.CombinedMatrix);
    return platform::Length(point - origin);
}

// Visits every frame with the candidate it belongs to: the nearest candidate among the
// frame and its ancestors, or NO_FRAME_HIT.
template <class Visit>
void VisitOwned(const CModel& model, const ModelFrame* frame, int owner, Visit&& visit) {
    for (; frame; frame = frame->pFrameSibling) {
        int own = owner;
        for (int candidate : PICK_CANDIDATES)
            if (NamedFrame(model, candidate) == frame) own = candidate;
        visit(*frame, own);
        VisitOwned(model, frame->pFrameFirstChild, own, visit);
    }
}

// What the ray meets on the model besides the candidates' own meshes: the nearest
// candidate whose glass it goes through (a door's window is part of the door), and the
// nearest drawn surface that belongs to no candidate (the hull, the cabin), which hides
// whatever lies behind it. Other parts below a candidate, and glass that belongs to no
// candidate, let the ray through, as they always have.
struct OtherHits {
    int glassCandidate = NO_FRAME_HIT;
    float glassDistance = 1e30f;
    float occluderDistance = 1e30f;
};

OtherHits HitOthers(const CModel& model, Vector3 origin, Vector3 direction) {
    OtherHits hits;
    VisitOwned(model, model.m_pRoot, NO_FRAME_HIT, [&](const ModelFrame& frame, int owner) {
        if (&frame == model.m_pTailLights) return;  // its own mesh is never drawn
        const bool deferred = model.IsDeferred(frame);
        if (deferred == (owner == NO_FRAME_HIT)) return;
        for (const ModelMeshContainer* c = frame.pMeshContainer; c; c = c->pNextMeshContainer) {
            const std::optional<float> distance = WorldHitDistance(frame, c->MeshData, origin, direction);
            if (!distance) continue;
            if (!deferred) {
                hits.occluderDistance = std::min(hits.occluderDistance, *distance);
            } else if (*distance < hits.glassDistance) {
                hits.glassDistance = *distance;
                hits.glassCandidate = owner;
            }
        }
    });
    return hits;
}

}  // namespace

ModelFrame* NamedFrame(const CModel& model, int number) {
    if (number < 0 || number >= MAX_NAMED_FRAMES) return nullptr;
    return model.m_apNamedFrames[number];
}

void SetFrameRotation(CModel& model, int number, float pitch, float yaw, float roll) {
    SetFrameQuaternion(model, number, platform::QuaternionRotationYawPitchRoll(yaw, pitch, roll));
}

void SetFrameSlerp(CModel& model, int number, Quaternion a, Quaternion b, float fraction) {
    SetFrameQuaternion(model, number, platform::QuaternionSlerp(a, b, fraction));
}

bool IntersectFrame(const CModel& model, Vector3 origin, Vector3 direction, int number, float* pDistance) {
    const ModelFrame* frame = NamedFrame(model, number);
    if (!frame) return false;
    const ModelFrame* placed = frame->pMeshContainer ? frame : frame->pFrameFirstChild;
    const Mesh* mesh = FrameMesh(*frame);
    if (!placed || !mesh) return false;
    const std::optional<FrameHit> hit = HitInFrame(*placed, *mesh, origin, direction);
    if (!hit) return false;
    *pDistance = hit->distance;
    return true;
}

Vector3 CursorRayDirection(platform::Point cursor) {
    const float h = g_nScreenWidth * 0.5f;
    const float u = (float(cursor.x - g_nScreenLeft) - h) / h;
    const float v = -(float(cursor.y - g_nScreenTop) - h) / h;
    const float e = -g_vEye.z;
    const float n = g_fNearPlane;
    const Vector3 view = platform::Normalize(Vector3{e * u / n, e * v / n, e});
    const Matrix inverseView = platform::MatrixInverse(g_mView).value_or(platform::MatrixIdentity());
    return platform::TransformNormal(view, inverseView);
}

int PickAt(CModel& model, platform::Point cursor, Vector3* pDirection, float* pDistance) {
    if (!model.m_pRoot) return NO_FRAME_HIT;
    UpdateCombinedMatrices(model.m_pRoot, &g_mWorld);
    *pDirection = CursorRayDirection(cursor);

    std::vector<std::pair<int, float>> hits;
    for (int candidate : PICK_CANDIDATES)
        if (IntersectFrame(model, g_vEye, *pDirection, candidate, pDistance)) hits.emplace_back(candidate, *pDistance);

    int result = NO_FRAME_HIT;
    float best = 100000.0f;
    for (const auto& [candidate, distance] : hits) {
        if (best > distance) {
            result = candidate;
            best = distance;
        }
    }
    // The candidates' distances are in their own frames' units; what else the ray meets
    // is weighed against the winner in world units.
    float nearest = 1e30f;
    if (result != NO_FRAME_HIT) {
        const ModelFrame& frame = *NamedFrame(model, result);
        const ModelFrame& placed = frame.pMeshContainer ? frame : *frame.pFrameFirstChild;
        nearest = WorldHitDistance(placed, *FrameMesh(frame), g_vEye, *pDirection).value_or(nearest);
    }
    const OtherHits others = HitOthers(model, g_vEye, *pDirection);
    if (others.glassDistance < nearest) {
        result = others.glassCandidate;
        nearest = others.glassDistance;
    }
    // A part seen through nothing but its own surfaces: the hull in front hides it.
    constexpr float TOUCHING = 0.01f;
    if (others.occluderDistance < nearest - TOUCHING) return NO_FRAME_HIT;
    return result;
}

bool HasSameFrames(const CModel& a, const CModel& b) {
    std::vector<std::pair<const ModelFrame*, const ModelFrame*>> pending{{a.m_pRoot, b.m_pRoot}};
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        if (!x || !y) {
            if (x != y) return false;
            continue;
        }
        if (x->Name != y->Name) return false;
        pending.emplace_back(x->pFrameFirstChild, y->pFrameFirstChild);
        pending.emplace_back(x->pFrameSibling, y->pFrameSibling);
    }
    return true;
}

void CopyPose(const CModel& from, CModel& to) {
    // Kept between calls: the car's pose is copied in every frame that draws it.
    thread_local std::vector<std::pair<const ModelFrame*, ModelFrame*>> pending;
    pending.clear();
    if (from.m_pRoot && to.m_pRoot) pending.emplace_back(from.m_pRoot, to.m_pRoot);
    while (!pending.empty()) {
        auto [source, target] = pending.back();
        pending.pop_back();
        target->TransformationMatrix = source->TransformationMatrix;
        target->CombinedMatrix = source->CombinedMatrix;
        if (source->pFrameFirstChild && target->pFrameFirstChild)
            pending.emplace_back(source->pFrameFirstChild, target->pFrameFirstChild);
        if (source->pFrameSibling && target->pFrameSibling)
            pending.emplace_back(source->pFrameSibling, target->pFrameSibling);
    }
}

}  // namespace models
