#include "models/model_pose.h"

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
    const std::optional<Matrix> inverse = platform::MatrixInverse(placed->CombinedMatrix);
    if (!inverse) return false;
    const Vector3 localOrigin = platform::TransformCoord(origin, *inverse);
    const Vector3 localDirection = platform::Normalize(platform::TransformNormal(direction, *inverse));
    const std::optional<MeshHit> hit = IntersectMesh(*mesh, localOrigin, localDirection);
    if (!hit) return false;
    *pDistance = hit->distance;
    return true;
}

Vector3 CursorRayDirection(platform::Point cursor) {
    const float h = g_nScreenWidth * 0.5f;
    const float u = (float(cursor.x) - h) / h;
    const float v = -(float(cursor.y) - h) / h;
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
    return result;
}

}  // namespace models
