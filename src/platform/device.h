// The rendering device: render-target textures and their surfaces, render-to-surface
// objects, system-memory surfaces, clears and read-back, and the fixed pipeline's state
// (transforms, render states, texture stage and sampler states, lights) that drawing reads.
//
// Pictures are 32-bit a8r8g8b8 pixels with the top row first, as the popups show them;
// a render target's alpha is how much of each pixel the drawing covered.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/maths.h"
#include "platform/pixel_rect.h"
#include "platform/result.h"

namespace platform {

enum class Format { X8R8G8B8, A8R8G8B8, D16 };

enum class Pool {
    Default,       // in the device's memory
    SystemMemory,  // in main memory, readable by the program
};

enum class Usage { None, RenderTarget };

struct SurfaceDesc {
    int width = 0, height = 0;
    Format format = Format::X8R8G8B8;
    Pool pool = Pool::Default;
};

class Texture;

// A level of a texture or a picture in system memory.
class Surface {
public:
    Surface() = default;
    // A system-memory surface owns its pixels, starting black.
    explicit Surface(const SurfaceDesc& desc);
    const SurfaceDesc& Desc() const { return m_desc; }
    // Pixels of a system-memory surface, rows top-down, pitch = width * 4; empty otherwise.
    const uint32_t* Pixels() const { return m_pixels.data(); }
    uint32_t* Pixels() { return m_pixels.data(); }
    int Pitch() const { return m_desc.width * 4; }
    Texture* Owner() const { return m_owner; }

private:
    friend class Device;
    SurfaceDesc m_desc;
    Texture* m_owner = nullptr;
    std::vector<uint32_t> m_pixels;
};

class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    unsigned Handle() const { return m_handle; }
    // The surface of mip level 0; it lives as long as the texture.
    Surface* SurfaceLevel0() { return &m_level0; }

private:
    friend class Device;
    Texture() = default;
    unsigned m_handle = 0;
    int m_width = 0, m_height = 0;
    Surface m_level0;
};

enum ClearFlags : unsigned { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

// Opens scenes on a surface of its size, with a depth buffer of its own. A multisampled
// one draws into buffers of several samples a pixel and resolves them into the surface when
// the scene ends, so that edges get colours and alphas of their coverage.
class RenderToSurface {
public:
    ~RenderToSurface();
    RenderToSurface(const RenderToSurface&) = delete;
    RenderToSurface& operator=(const RenderToSurface&) = delete;
    Result BeginScene(Surface& target);
    // With a rectangle, only it is resolved from the samples: the scene changed nothing
    // outside it.
    Result EndScene(const PixelRect* changed = nullptr);
    // Copies the colours and depths of the rectangles, as another object's last scene left
    // them, into the open scene; both objects of one size, samples and depth buffer. The
    // scissor rectangle does not limit the copy.
    Result CopyRects(const RenderToSurface& from, std::span<const PixelRect> rects);
    // The samples a pixel its scenes draw with; 0 for one.
    int Samples() const { return m_samples; }

private:
    friend class Device;
    RenderToSurface() = default;
    class Device* m_device = nullptr;
    SurfaceDesc m_desc;
    bool m_depth = false;
    int m_samples = 0;
    unsigned m_framebuffer = 0, m_depthBuffer = 0;
    unsigned m_sampleFramebuffer = 0, m_sampleColor = 0;  // multisampled: where scenes draw
    Surface* m_target = nullptr;
};

enum class TransformKind { World, View, Projection, Count };

enum class RenderState {
    Lighting,
    Dither,
    Specular,
    DepthTest,
    DepthWrite,
    CullMode,
    Ambient,  // 0xAARRGGBB
    NormalizeNormals,
    AlphaBlend,
    SourceBlend,
    DestinationBlend,
    Count
};
enum Cull : uint32_t { CULL_NONE = 1, CULL_CLOCKWISE = 2, CULL_COUNTERCLOCKWISE = 3 };
enum Blend : uint32_t { BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SOURCE_ALPHA = 5, BLEND_INVERSE_SOURCE_ALPHA = 6 };

enum class TextureStageState { ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2, Count };
enum TextureOp : uint32_t { TEXOP_DISABLE = 1, TEXOP_SELECT_ARG1 = 2, TEXOP_SELECT_ARG2 = 3, TEXOP_MODULATE = 4 };
enum TextureArg : uint32_t { TEXARG_DIFFUSE = 0, TEXARG_CURRENT = 1, TEXARG_TEXTURE = 2 };

enum class SamplerState { MagFilter, MinFilter, MipFilter, Count };
enum Filter : uint32_t { FILTER_NONE = 0, FILTER_POINT = 1, FILTER_LINEAR = 2 };

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

enum class LightType { Point = 1, Spot = 2, Directional = 3 };

struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse, specular, ambient;
    Vector3 position, direction;
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
};

constexpr int MAX_LIGHTS = 8;
constexpr int MAX_TEXTURE_STAGES = 8;

struct DeviceCaps {
    int adapterOrdinal = 0;
    bool hardware = true;  // false: a slow reference rasteriser
    int pixelShaderMajor = 3, pixelShaderMinor = 0;
    bool hardwareTransformAndLight = true;
    bool postPixelShaderBlending = true;  // blending into 32-bit textures works
};

// The framework says when the GL context comes and goes. Objects released without one,
// as when the process ends abruptly, leave GL alone: the context took them with it.
void SetContextAlive(bool alive);
// Every GL object's release asks this first.
bool HasContext();

// The GL context must be current on this thread for the device's whole life.
class Device {
public:
    explicit Device(const DeviceCaps& caps);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const DeviceCaps& Caps() const { return m_caps; }

    Result CreateTexture(int width, int height, int levels, Usage usage, Format format,
                         std::unique_ptr<Texture>& texture);
    Result CreateOffscreenPlainSurface(int width, int height, Format format, Pool pool,
                                       std::unique_ptr<Surface>& surface);
    // samples: 0 for one sample a pixel, else the number wanted (the device may give fewer).
    Result CreateRenderToSurface(int width, int height, Format format, bool depthStencil,
                                 Format depthFormat, std::unique_ptr<RenderToSurface>& object,
                                 int samples = 0);

    // Clears the surface a scene is open on, or only the given rectangle of it.
    Result Clear(unsigned flags, uint32_t color, float z, uint32_t stencil, const PixelRect* rect = nullptr);
    // Limits the drawing of the open scene to the rectangle (none: the whole target), as
    // Direct3D's scissor rectangle does; clears keep to their own rectangle. The scene's
    // end lifts it.
    Result SetScissorRect(const PixelRect* rect);
    // The open scene's scissor rectangle; null when it draws on the whole target.
    const PixelRect* ScissorRect() const { return m_scissor && m_sceneTarget ? &*m_scissor : nullptr; }
    // Copies a render-target surface into a system-memory surface of the same size.
    Result GetRenderTargetData(Surface& renderTarget, Surface& systemMemory, const PixelRect* rect = nullptr);

    void SetTransform(TransformKind kind, const Matrix& matrix) { m_transforms[size_t(kind)] = matrix; }
    const Matrix& GetTransform(TransformKind kind) const { return m_transforms[size_t(kind)]; }
    void SetRenderState(RenderState state, uint32_t value) { m_renderStates[size_t(state)] = value; }
    uint32_t GetRenderState(RenderState state) const { return m_renderStates[size_t(state)]; }
    void SetTextureStageState(int stage, TextureStageState state, uint32_t value);
    uint32_t GetTextureStageState(int stage, TextureStageState state) const;
    void SetSamplerState(int sampler, SamplerState state, uint32_t value);
    uint32_t GetSamplerState(int sampler, SamplerState state) const;
    Result SetLight(int index, const Light& light);
    Result LightEnable(int index, bool enable);
    const Light& GetLight(int index) const { return m_lights[size_t(index)]; }
    bool IsLightEnabled(int index) const { return m_lightEnabled[size_t(index)]; }

    // The surface the open scene draws into; null outside a scene.
    Surface* SceneTarget() const { return m_sceneTarget; }

private:
    void ApplyScissor() const;
    std::optional<PixelRect> m_scissor;
    friend class RenderToSurface;
    using StageStates = std::array<uint32_t, size_t(TextureStageState::Count)>;
    using SamplerStates = std::array<uint32_t, size_t(SamplerState::Count)>;

    DeviceCaps m_caps;
    std::array<Matrix, size_t(TransformKind::Count)> m_transforms{};
    std::array<uint32_t, size_t(RenderState::Count)> m_renderStates{};
    std::array<StageStates, MAX_TEXTURE_STAGES> m_stageStates{};
    std::array<SamplerStates, MAX_TEXTURE_STAGES> m_samplerStates{};
    std::array<Light, MAX_LIGHTS> m_lights{};
    std::array<bool, MAX_LIGHTS> m_lightEnabled{};
    Surface* m_sceneTarget = nullptr;
    unsigned m_readFramebuffer = 0;
    std::vector<uint32_t> m_readRow;  // one row, to turn read-back rows over in place
};

}  // namespace platform
