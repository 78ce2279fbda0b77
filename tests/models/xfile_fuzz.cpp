// libFuzzer entry for the .x loader: any input either fails the load or gives a
// hierarchy whose meshes a renderer can use as they are. Leaks show up through
// the address sanitizer's leak check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "models/model.h"

namespace {

// Unlike assert, this still works when NDEBUG is defined, and libFuzzer records the abort as a
// crash together with its input.
void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckMesh(const models::Mesh& mesh, std::size_t adjacencyCount) {
    Require(mesh.indices.size() % 3 == 0);
    Require(mesh.faceAttributes.size() == mesh.FaceCount());
    Require(mesh.pointReps.size() == mesh.vertices.size());
    // One adjacency entry for each edge of each triangle, hence as many as there are indices.
    Require(adjacencyCount == mesh.indices.size());
    for (std::uint32_t index : mesh.indices) Require(index < mesh.vertices.size());
    // The ranges must tile the faces in order, without gaps or overlaps: with six faces, ranges of
    // 4 and 2 must start at 0 and 4 and leave covered at 6.
    std::uint32_t covered = 0;
    for (const models::AttributeRange& range : mesh.attributeTable) {
        Require(range.faceStart == covered);
        covered += range.faceCount;
        for (std::uint32_t f = range.faceStart; f < range.faceStart + range.faceCount; ++f)
            Require(mesh.faceAttributes[f] == range.attribId);
    }
    Require(covered == mesh.FaceCount());
    // The result is ignored; the call makes the picking code read the mesh, so that a sanitizer
    // can catch a bad access.
    models::IntersectMesh(mesh, {0.1f, 0.2f, -100.0f}, {0.0f, 0.0f, 1.0f});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    models::CHierarchyAllocator allocator;
    models::ModelFrame* root = nullptr;
    std::unique_ptr<models::AnimationController> animations;
    platform::Result r = models::LoadMeshHierarchyFromXInMemory({data, size}, allocator, &root, &animations);
    // Holds both ways: success must give a root, and failure must leave none behind.
    Require(platform::Succeeded(r) == (root != nullptr));
    models::WalkFrames(root, [](models::ModelFrame& frame) {
        for (models::ModelMeshContainer* c = frame.pMeshContainer; c; c = c->pNextMeshContainer) {
            Require(c->NumMaterials >= 1 && c->Materials.size() == c->NumMaterials);
            // One range per material, so a renderer can pair them.
            Require(c->MeshData.attributeTable.size() == c->NumMaterials);
            CheckMesh(c->MeshData, c->pAdjacency.size());
        }
    });
    models::FrameDestroy(root, allocator);
    return 0;
}
