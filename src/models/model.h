// The scene's models: a frame hierarchy loaded from an .x file, its named frames
// numbered by one counter across every model in load order, and the frames that
// drawing and the flight treat specially.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "models/mesh_hierarchy.h"
#include "platform/maths.h"
#include "platform/result.h"

namespace models {

inline constexpr int MAX_NAMED_FRAMES = 120;
inline constexpr int DEFERRED_FRAME_COUNT = 7;
inline constexpr int LEVEL_OF_DETAIL = -1;

// Frames whose first children are drawn last, in this order, so that they blend
// over the body.
inline constexpr std::array<const char*, DEFERRED_FRAME_COUNT> DEFERRED_FRAME_NAMES = {
    "WINDOW_FRONT", "WINDOW_R", "WINDOW_L", "WINDOW_RB", "WINDOW_LB", "LF_DECAL", "RF_DECAL"};

class CHierarchyAllocator final : public IAllocateHierarchy {
public:
    // Device-side work on each mesh container (effects, textures, buffers), set by
    // the renderer. Binding runs inside the load while the working folder is the
    // model's, so names in the file resolve next to it; its failure fails the load.
    std::function<platform::Result(ModelMeshContainer&)> m_fnBindContainer;
    std::function<void(ModelMeshContainer&)> m_fnReleaseContainer;

    platform::Result CreateFrame(const std::string& name, ModelFrame** ppNewFrame) override;
    platform::Result CreateMeshContainer(const std::string& name, const Mesh& mesh,
                                         std::span<const FileMaterial> materials,
                                         std::span<const EffectInstance> effectInstances,
                                         std::span<const std::uint32_t> adjacency,
                                         std::shared_ptr<const SkinInfo> skinInfo,
                                         ModelMeshContainer** ppNewMeshContainer) override;
    platform::Result DestroyFrame(ModelFrame* pFrame) override;
    platform::Result DestroyMeshContainer(ModelMeshContainer* pMeshContainer) override;
};

class CModel {
public:
    CModel();
    // A coarser copy of a model, drawn in its place where it is small on screen: it takes
    // no model number and numbers no frames, so that every model keeps its numbers.
    struct LevelOfDetail {};
    explicit CModel(LevelOfDetail);
    ~CModel();
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    // A folder in the path is the working folder for the duration of the load only.
    platform::Result Load(const std::filesystem::path& path);
    // Frees the hierarchy, forgetting g_pPathMatrix when it points into it; safe on a model
    // whose load failed, and more than once.
    void Destroy();
    // Whether the frame is one of the first children drawn last (the windows, the decals).
    bool IsDeferred(const ModelFrame& frame) const;

    int m_nIndex;  // LEVEL_OF_DETAIL for a coarser copy
    ModelFrame* m_pRoot = nullptr;
    ModelFrame* m_pTailLights = nullptr;
    std::array<ModelFrame*, DEFERRED_FRAME_COUNT> m_apDeferred{};
    std::array<ModelFrame*, MAX_NAMED_FRAMES> m_apNamedFrames{};
    std::unique_ptr<AnimationController> m_pAnimController;
    platform::Matrix m_mBaseRoot;

private:
    void PrepareSkinnedMeshes();
    void RecordSpecialFrames();
    void NumberNamedFrames();
    void ApplyRootStep();
};

// CombinedMatrix = TransformationMatrix × parent (a copy when parent is null) for
// the frame, then for its sibling subtree with the same parent, then for its
// children with the frame's CombinedMatrix as parent.
void UpdateCombinedMatrices(ModelFrame* pFrame, const platform::Matrix* pParent);

}  // namespace models

inline models::CHierarchyAllocator g_HierarchyAllocator;  // serves every load and destroy

inline int g_nNextModelIndex = 0;   // 0 car, 1 path, 2 logo, 3 horizon
inline int g_nNamedFrameCount = 0;  // never reset: numbers run across all models

// The four model slots own their models; reset() releases one and leaves the slot empty.
inline std::unique_ptr<models::CModel> g_pCarModel;
inline std::unique_ptr<models::CModel> g_pPathModel;
inline std::unique_ptr<models::CModel> g_pLogoModel;
inline std::unique_ptr<models::CModel> g_pHorizonModel;

// Local matrix of the frame named "POMLY_PATH", in whichever model holds it; null once
// that model is destroyed.
inline platform::Matrix* g_pPathMatrix = nullptr;
