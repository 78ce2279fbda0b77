// The fixed-function pipeline for devices drawn without effects: per-vertex lighting by
// the device's enabled directional lights and ambient state, the current material, and
// texture stage 0's colour and alpha operations, under the device's cull, depth and
// blend states. It is a built-in effect whose values come from the device at each draw.
#pragma once

#include <memory>

#include "platform/device.h"
#include "platform/effect.h"
#include "platform/gpu_texture.h"
#include "platform/mesh_buffers.h"

namespace platform {

struct Material9 {
    ColorValue Diffuse, Ambient, Specular, Emissive;
    float Power = 0;
};

class CFixedPipeline {
public:
    ~CFixedPipeline();
    static Result Create(std::unique_ptr<CFixedPipeline>& pipeline);

    void SetMaterial(const Material9& material) { m_material = material; }
    // Stage 0; null draws as if the texture were opaque white.
    void SetTexture(std::shared_ptr<GpuTexture> texture) { m_texture = std::move(texture); }
    Result DrawFaces(Device& device, const MeshBuffers& buffers, uint32_t faceStart, uint32_t faceCount);

private:
    CFixedPipeline() = default;
    void LoadDeviceState(const Device& device);

    std::shared_ptr<Effect> m_effect;
    unsigned m_sampler = 0;
    Material9 m_material;
    std::shared_ptr<GpuTexture> m_texture;
};

}  // namespace platform
