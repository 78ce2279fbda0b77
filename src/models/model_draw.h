// Drawing a loaded model into the open scene: every mesh container with its materials'
// effects (or the fixed-function pipeline when effects are off), then the seven
// deferred frames (windows and decals) so that they blend over the body. Also the
// device objects drawing needs, and the device-side half of each mesh container.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "models/model.h"
#include "platform/device.h"
#include "platform/effect.h"
#include "platform/fixed_pipeline.h"
#include "platform/gpu_texture.h"
#include "platform/mesh_buffers.h"
#include "platform/pixel_rect.h"

inline int g_bUseEffects = 1;  // 0: draw with the fixed-function path

// Device objects, made by CreateDrawingResources when the device is created.
inline std::shared_ptr<platform::EffectPool> g_pEffectPool;
inline std::shared_ptr<platform::Effect> g_pDefaultEffect;  // "EffectParam.fx" in the pool
inline std::shared_ptr<platform::GpuTexture> g_pEnvMapTexture;  // "lobbycube.dds"
inline std::unique_ptr<platform::VertexDeclaration> g_pVertexDeclaration;
inline std::unique_ptr<platform::CFixedPipeline> g_pFixedPipeline;  // made at the fixed path's first draw
inline constexpr std::uint32_t g_dwEffectFlags = 2048;  // not cloneable; kept for the effect's creators

namespace models {

// What a mesh container has on the device, one entry per material.
struct ContainerDeviceData {
    std::vector<std::shared_ptr<platform::GpuTexture>> ppTextures;
    std::vector<platform::Material9> pMaterials9;  // filled on the fixed-function path only
    std::vector<std::shared_ptr<platform::Effect>> ppEffects;
    std::vector<platform::ParameterBlockHandle> phParamBlocks;
    // Made from the drawn mesh at the container's first draw, once the load has
    // prepared its skinned copy.
    std::unique_ptr<platform::MeshBuffers> pBuffers;
    // The drawn mesh's bounds in its frame's space, found when first asked for.
    std::optional<std::pair<platform::Vector3, platform::Vector3>> bounds;
};

// Null for a container that was not bound (loaded without the device).
ContainerDeviceData* FindDeviceData(const ModelMeshContainer& container);

// The device-created steps that drawing needs, in order: the effect pool, the default
// effect from "EffectParam.fx" (found among the media), the vertex declaration of the
// 32-byte layout and the cube texture "lobbycube.dds" (the fixed-function pipeline waits
// for its first draw).
// The first failure is returned at once. Also makes g_HierarchyAllocator bind every
// mesh container it creates from then on.
platform::Result CreateDrawingResources(platform::Device& device);
// Releases what CreateDrawingResources made and empties the effect and texture caches.
void ReleaseDrawingResources();

// Binds effects, parameter blocks and textures to a container's materials while its
// model loads (the allocator's hook); frees them again when it is destroyed.
platform::Result BindContainer(ModelMeshContainer& container);
void ReleaseContainer(ModelMeshContainer& container);

// What one pass draws through, built once per pass.
struct DrawView {
    platform::Matrix view;
    platform::Matrix projection;
    platform::Matrix viewProjection;  // view × projection
};
DrawView MakeDrawView(const platform::Matrix& view, const platform::Matrix& projection);

// The render and texture states every drawing relies on; the device-reset step sets them.
void SetDrawingStates(platform::Device& device);

// How the body (every container but the deferred ones) is drawn: on the effect path one
// draw per look, the containers' faces gathered into one buffer in the root's space; or
// container by container and material by material as the hierarchy walk meets them,
// which the fixed-function path always does.
enum class BodyDrawing { Batched, PerContainer };

// Which of a model's meshes a drawing takes, for a picture kept of the parts that stand
// still while others move.
enum class ModelParts {
    All,
    Still,   // the body without the moving frames' meshes, and none of the deferred frames
    Moving,  // the moving frames' body meshes, then the deferred frames over everything
};

// Limits a drawing to parts of the picture and of the model.
struct DrawLimits {
    // Parts of the width × height render target, no two overlapping; none: all of it.
    std::span<const platform::PixelRect> areas;
    int width = 0, height = 0;
    ModelParts parts = ModelParts::All;
    std::span<const ModelFrame* const> moving;  // the frames Still leaves out and Moving takes
};

// The frame render's CModel::Draw: the combined matrices must be current, and the pass's
// values on the default effect ("g_mViewInv", "g_vLight") set. Does nothing for a model
// without a root. Limited to areas, each area gets only what may cover it (the containers,
// and of the batched body the runs of faces, whose projected bounds touch it), in the
// order of a whole drawing and under the area's scissor rectangle; the last one stays set.
void DrawModel(const CModel& model, platform::Device& device, const DrawView& view,
               BodyDrawing body = BodyDrawing::Batched, const DrawLimits* limits = nullptr);

// The part of a width × height picture the model covers, drawn with its combined
// matrices and the given view × projection, two pixels wider on every side for the
// rasteriser's rounding; the whole picture when part of the model lies behind the eye.
platform::PixelRect ProjectedRect(const CModel& model, const platform::Matrix& viewProjection, int width, int height);
// The same for the frame's own meshes placed with the given matrix (its combined matrix,
// now or as it was); empty for a frame without meshes.
platform::PixelRect FrameRect(const ModelFrame& frame, const platform::Matrix& combined,
                              const platform::Matrix& viewProjection, int width, int height);

}  // namespace models
