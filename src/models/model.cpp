/*
 * Loads a model's frame hierarchy, prepares it for drawing and frees it again. A load first
 * destroys what the model held, then reads the file with the model's folder as working folder, so
 * that the allocator's binding hook can resolve names there. Walks over the finished hierarchy
 * then make skinned copies, note special frames and number named ones, and a last step adjusts the
 * root by model index. The index and the frame numbers come from global counters, so the order in
 * which models are constructed and loaded decides both.
 */
#include "models/model.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "shared/camera.h"

namespace models {

using platform::Result;

namespace {

// Compared with m_nIndex, which counts constructions from 0: the car must be the first model
// constructed and the logo the third, level-of-detail copies not counted.
constexpr int MODEL_CAR = 0;
constexpr int MODEL_LOGO = 2;
constexpr float LOGO_SCALE = 3.0f;

// The default material of a mesh whose file gives none: mid grey, no texture.
FileMaterial GreyMaterial() {
    FileMaterial material;
    material.MatD3D.Diffuse = {0.5f, 0.5f, 0.5f, 0.0f};
    material.MatD3D.Specular = material.MatD3D.Diffuse;
    return material;
}

// Changes the working folder and changes it back when the scope ends.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder) {
        std::error_code ec;
        // On failure this yields an empty path, which the destructor takes as nothing to restore.
        m_previous = std::filesystem::current_path(ec);
        if (ec) return;
        // An empty folder counts as entered without a move, so a bare file name loads from the
        // current folder. Otherwise the comma expression tries the move and yields whether it
        // worked.
        m_bChanged = folder.empty() || (std::filesystem::current_path(folder, ec), !ec);
    }
    ~WorkingFolder() {
        std::error_code ec;
        if (!m_previous.empty()) std::filesystem::current_path(m_previous, ec);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    bool Entered() const { return m_bChanged; }

private:
    std::filesystem::path m_previous;
    bool m_bChanged = false;
};

}  // namespace

Result CHierarchyAllocator::CreateFrame(const std::string& name, ModelFrame** ppNewFrame) {
    *ppNewFrame = new ModelFrame;
    (*ppNewFrame)->Name = name;
    return Result::Ok;
}

Result CHierarchyAllocator::CreateMeshContainer(const std::string& name, const Mesh& mesh,
                                                std::span<const FileMaterial> materials,
                                                std::span<const EffectInstance> effectInstances,
                                                std::span<const std::uint32_t> adjacency,
                                                std::shared_ptr<const SkinInfo> skinInfo,
                                                ModelMeshContainer** ppNewMeshContainer) {
    *ppNewMeshContainer = nullptr;
    auto container = new ModelMeshContainer;
    container->Name = name;
    container->pAdjacency.assign(adjacency.begin(), adjacency.end());
    container->MeshData = mesh;
    // Works on the container's own mesh, since the source is const, and before the binding hook
    // sees it.
    if (!mesh.bHasNormals) ComputeNormals(container->MeshData);

    container->NumMaterials = std::max<std::uint32_t>(std::uint32_t(materials.size()), 1);
    if (materials.empty()) {
        container->Materials.push_back(GreyMaterial());
        container->EffectInstances.emplace_back();
    } else {
        container->Materials.assign(materials.begin(), materials.end());
        container->EffectInstances.assign(effectInstances.begin(), effectInstances.end());
        // Gives every material an effect instance: with 3 materials and 2 instances, the third
        // becomes an empty one, which names no effect.
        container->EffectInstances.resize(container->NumMaterials);
    }
    container->pSkinInfo = std::move(skinInfo);

    // Runs last because the hook reads the finished materials and effect instances.
    if (m_fnBindContainer) {
        Result r = m_fnBindContainer(*container);
        if (Failed(r)) {
            // This also calls the release hook, which must therefore accept a container whose
            // binding failed. The caller's pointer is still null here.
            platform::IgnoreResult(DestroyMeshContainer(container));  // this allocator's destroy cannot fail
            return r;
        }
    }
    *ppNewMeshContainer = container;
    return Result::Ok;
}

Result CHierarchyAllocator::DestroyFrame(ModelFrame* pFrame) {
    delete pFrame;
    return Result::Ok;
}

Result CHierarchyAllocator::DestroyMeshContainer(ModelMeshContainer* pMeshContainer) {
    // Must come before the delete, as the hook receives the container itself.
    if (m_fnReleaseContainer) m_fnReleaseContainer(*pMeshContainer);
    delete pMeshContainer;
    return Result::Ok;
}

// Destroy and a failed load do not give the number back.
CModel::CModel() : m_nIndex(g_nNextModelIndex++) {}

CModel::CModel(LevelOfDetail) : m_nIndex(LEVEL_OF_DETAIL) {}

CModel::~CModel() { Destroy(); }

Result CModel::Load(const std::filesystem::path& path) {
    Destroy();
    // Resolved before the working folder moves, so a relative path with a folder
    // still names the same file.
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(path, ec);
    if (ec) return Result::Fail;
    {
        WorkingFolder folder(path.parent_path());
        if (!folder.Entered()) return Result::Fail;
        Result r = LoadMeshHierarchyFromX(file, g_HierarchyAllocator, &m_pRoot, &m_pAnimController);
        if (Failed(r)) return Result::Fail;
        // These steps change only this model's hierarchy and tables, apart from the global path
        // matrix and frame counter.
        PrepareSkinnedMeshes();
        RecordSpecialFrames();
        NumberNamedFrames();
    }
    // Must follow the numbering, which saves each RestMatrix: the logo's root keeps its unscaled
    // matrix there.
    ApplyRootStep();
    return Result::Ok;
}

void CModel::Destroy() {
    // The walk compares addresses inside the frames, so it has to finish before FrameDestroy frees
    // them.
    if (g_pPathMatrix)
        WalkFrames(m_pRoot, [](ModelFrame& frame) {
            if (g_pPathMatrix == &frame.TransformationMatrix) g_pPathMatrix = nullptr;
        });
    FrameDestroy(m_pRoot, g_HierarchyAllocator);
    m_pRoot = nullptr;
    m_pTailLights = nullptr;
    m_apDeferred.fill(nullptr);
    m_apNamedFrames.fill(nullptr);
    m_pAnimController.reset();
}

// A skinned mesh is drawn from a private copy, which keeps its bind pose.
void CModel::PrepareSkinnedMeshes() {
    WalkFrames(m_pRoot, [](ModelFrame& frame) {
        ModelMeshContainer* container = frame.pMeshContainer;
        if (container && container->pSkinInfo) container->pSkinnedMesh = std::make_unique<Mesh>(container->MeshData);
    });
}

// When a name occurs more than once, the frame met last in walk order wins. The path's
// matrix is the path model's own, never a copy's.
void CModel::RecordSpecialFrames() {
    WalkFrames(m_pRoot, [this](ModelFrame& frame) {
        if (frame.Name == "POMLY_PATH" && m_nIndex != LEVEL_OF_DETAIL) g_pPathMatrix = &frame.TransformationMatrix;
        if (frame.Name == "TAIL_LIGHTS") m_pTailLights = &frame;
        // Stores the named frame's first child, not the frame itself; a frame without children
        // leaves null in its slot.
        for (int k = 0; k < DEFERRED_FRAME_COUNT; ++k)
            if (frame.Name == DEFERRED_FRAME_NAMES[k]) m_apDeferred[k] = frame.pFrameFirstChild;
    });
}

// Named frames beyond the table's room keep no number rather than overrun it; a coarser copy's
// frames keep none either.
void CModel::NumberNamedFrames() {
    WalkFrames(m_pRoot, [this](ModelFrame& frame) {
        // Set ahead of the early return, so unnamed frames and coarser copies get a rest matrix
        // too.
        frame.RestMatrix = frame.TransformationMatrix;
        if (frame.Name.empty() || m_nIndex == LEVEL_OF_DETAIL || g_nNamedFrameCount >= MAX_NAMED_FRAMES) return;
        // The slot is the global number: if earlier models numbered 40 frames, this model's first
        // goes into slot 40 and its lower slots stay null.
        m_apNamedFrames[g_nNamedFrameCount++] = &frame;
    });
}

void CModel::ApplyRootStep() {
    m_mBaseRoot = platform::MatrixIdentity();
    if (m_nIndex == MODEL_CAR) {
        m_mBaseRoot = m_pRoot->TransformationMatrix;
        // Row 3 holds the translation, so the base keeps only the root's rotation and scale; the
        // root's own matrix is untouched.
        m_mBaseRoot.m[3][0] = m_mBaseRoot.m[3][1] = m_mBaseRoot.m[3][2] = 0.0f;
        UpdateCombinedMatrices(m_pRoot, &g_mWorld);
    } else if (m_nIndex == MODEL_LOGO) {
        m_mBaseRoot = platform::MatrixScaling(LOGO_SCALE, LOGO_SCALE, LOGO_SCALE);
        // With the scaling on the left, rows 0 to 2 grow threefold and the translation row stays:
        // a root at x = 5 remains at x = 5.
        m_pRoot->TransformationMatrix = m_mBaseRoot * m_pRoot->TransformationMatrix;
    }
}

bool CModel::IsDeferred(const ModelFrame& frame) const {
    // Compares addresses; empty slots cannot match, since a reference is never null.
    return std::find(m_apDeferred.begin(), m_apDeferred.end(), &frame) != m_apDeferred.end();
}

void UpdateCombinedMatrices(ModelFrame* pFrame, const platform::Matrix* pParent) {
    // Kept between calls: every frame updates the car's matrices, without allocating.
    thread_local std::vector<std::pair<ModelFrame*, const platform::Matrix*>> pending;
    pending.clear();
    if (pFrame) pending.emplace_back(pFrame, pParent);
    while (!pending.empty()) {
        // Copied out, because the pop and the pushes below would invalidate a reference into the
        // vector.
        auto [frame, parent] = pending.back();
        pending.pop_back();
        frame->CombinedMatrix = parent ? frame->TransformationMatrix * *parent : frame->TransformationMatrix;
        // The child's parent matrix was computed just above, and the pointer stays valid as it
        // points into the frame, not into the list.
        if (frame->pFrameFirstChild) pending.emplace_back(frame->pFrameFirstChild, &frame->CombinedMatrix);
        // The starting frame's siblings are updated as well, so a call on an inner frame reaches
        // more than its own subtree.
        if (frame->pFrameSibling) pending.emplace_back(frame->pFrameSibling, parent);
    }
}

}  // namespace models
