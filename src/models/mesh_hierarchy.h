// Loads a frame hierarchy from an .x file. The loader reads the file, builds each
// mesh and hands frames and meshes to an allocator, which decides what a frame and a
// mesh container hold; the same allocator frees the hierarchy again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "models/mesh.h"
#include "platform/device.h"
#include "platform/maths.h"
#include "platform/result.h"

namespace models {

struct MaterialColors {
    platform::ColorValue Diffuse, Ambient, Specular, Emissive;
    float Power = 0;
};

struct FileMaterial {
    MaterialColors MatD3D;
    std::string textureFilename;  // empty when the material names no texture
};

enum class EffectDefaultType : std::uint32_t { String = 1, Floats = 2, DWord = 3 };

// A parameter value as the effect receives it: a NUL-terminated string, 32-bit
// floats or one 32-bit unsigned, as raw bytes.
struct EffectDefault {
    std::string paramName;
    EffectDefaultType type = EffectDefaultType::DWord;
    std::vector<std::uint8_t> value;
};

struct EffectInstance {
    std::string effectFilename;  // empty when the material names no effect
    std::vector<EffectDefault> defaults;
};

// Vertex numbers refer to the built mesh: a position split into several vertices
// has its weight on each of them.
struct SkinBone {
    std::string name;
    std::vector<std::uint32_t> vertices;
    std::vector<float> weights;
    platform::Matrix offset;
};

struct SkinInfo {
    std::uint32_t maxVertexInfluences = 0;
    std::uint32_t maxFaceInfluences = 0;
    std::vector<SkinBone> bones;
};

// Key k has time times[k] and the values values[k * ValuesPerKey(keyType)] onwards:
// one list for all keys, since files carry a hundred thousand keys and more.
struct AnimationKeyRecord {
    std::uint32_t keyType = 0;  // 0 rotation, 1 scale, 2 position, 3 or 4 matrix
    std::vector<std::uint32_t> times;
    std::vector<float> values;
};

// Values of one key: a quaternion (w, x, y, z), a scale or position vector, or a
// matrix, which writers number 3 or 4; 0 for a type no writer uses.
std::uint32_t ValuesPerKey(std::uint32_t keyType);

std::span<const float> KeyValues(const AnimationKeyRecord& record, std::size_t key);

struct AnimationRecord {
    std::string name;
    std::string frameName;  // the frame it animates, which need not exist
    std::vector<AnimationKeyRecord> keys;
};

struct AnimationSetRecord {
    std::string name;
    std::vector<AnimationRecord> animations;
};

// The file's animation data, kept for the model's lifetime and never played.
struct AnimationController {
    std::uint32_t ticksPerSecond = 4800;
    std::vector<AnimationSetRecord> sets;
};

struct ModelMeshContainer;

struct ModelFrame {
    std::string Name;  // empty when the frame has no name
    platform::Matrix TransformationMatrix;
    ModelMeshContainer* pMeshContainer = nullptr;
    ModelFrame* pFrameSibling = nullptr;
    ModelFrame* pFrameFirstChild = nullptr;
    platform::Matrix CombinedMatrix;
    platform::Matrix RestMatrix;
};

struct ModelMeshContainer {
    std::string Name;
    Mesh MeshData;                  // in the 32-byte layout, with normals
    std::uint32_t NumMaterials = 0; // at least 1
    // One per material, kept so that the device side can bind effects and textures.
    std::vector<FileMaterial> Materials;
    std::vector<EffectInstance> EffectInstances;
    std::vector<std::uint32_t> pAdjacency;  // three per face
    std::shared_ptr<const SkinInfo> pSkinInfo;
    ModelMeshContainer* pNextMeshContainer = nullptr;
    std::unique_ptr<Mesh> pSkinnedMesh;  // bind-pose copy drawn for a skinned mesh
};

class IAllocateHierarchy {
public:
    virtual ~IAllocateHierarchy() = default;
    virtual platform::Result CreateFrame(const std::string& name, ModelFrame** ppNewFrame) = 0;
    // materials and effectInstances have one entry per file material (possibly none).
    virtual platform::Result CreateMeshContainer(const std::string& name, const Mesh& mesh,
                                                 std::span<const FileMaterial> materials,
                                                 std::span<const EffectInstance> effectInstances,
                                                 std::span<const std::uint32_t> adjacency,
                                                 std::shared_ptr<const SkinInfo> skinInfo,
                                                 ModelMeshContainer** ppNewMeshContainer) = 0;
    virtual platform::Result DestroyFrame(ModelFrame* pFrame) = 0;
    virtual platform::Result DestroyMeshContainer(ModelMeshContainer* pMeshContainer) = 0;
};

// Several top-level frames, or meshes outside any frame, hang under one unnamed
// root. Children and mesh containers keep file order. On failure nothing stays
// allocated, *ppRoot is null and the controller is empty.
platform::Result LoadMeshHierarchyFromX(const std::filesystem::path& path, IAllocateHierarchy& allocator,
                                        ModelFrame** ppRoot,
                                        std::unique_ptr<AnimationController>* pAnimController);
platform::Result LoadMeshHierarchyFromXInMemory(std::span<const std::uint8_t> bytes,
                                                IAllocateHierarchy& allocator, ModelFrame** ppRoot,
                                                std::unique_ptr<AnimationController>* pAnimController);

// Visits a frame, then the whole subtree of its next sibling, then the subtree of
// its first child: for a root R with children A, B and a grandchild A1 under A the
// order is R, A, B, A1. Named-frame numbers follow this order. Uses no recursion,
// so long sibling chains cost no stack.
template <class Visit>
void WalkFrames(ModelFrame* pFrame, Visit&& visit) {
    std::vector<ModelFrame*> pending;
    if (pFrame) pending.push_back(pFrame);
    while (!pending.empty()) {
        ModelFrame* frame = pending.back();
        pending.pop_back();
        visit(*frame);
        if (frame->pFrameFirstChild) pending.push_back(frame->pFrameFirstChild);
        if (frame->pFrameSibling) pending.push_back(frame->pFrameSibling);
    }
}

// Frees a hierarchy (frames, siblings, children and their containers) through the
// allocator that built it. A null root is allowed.
void FrameDestroy(ModelFrame* pFrame, IAllocateHierarchy& allocator);

}  // namespace models
