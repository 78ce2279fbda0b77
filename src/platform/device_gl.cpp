// The device over OpenGL 3.3 core: render targets are textures with framebuffer objects,
// system-memory surfaces are plain pixel arrays filled with glReadPixels.
#include "platform/device.h"

#include "platform/gl_api.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// The limit for each side, fixed here and not asked of the driver.
constexpr int MAX_TEXTURE_SIZE = 8192;

bool ValidSize(int width, int height) {
    return width > 0 && height > 0 && width <= MAX_TEXTURE_SIZE && height <= MAX_TEXTURE_SIZE;
}

// Until SetContextAlive(true) the destructors delete no GL objects.
bool g_bContextAlive = false;

// The rectangle must already lie inside the surface, as Clear's clipping sees to; right and bottom
// are exclusive. Works on system-memory surfaces only, since others have no pixels here.
void ClearPixels(Surface& surface, uint32_t color, const PixelRect& rect) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = surface.Pixels() + size_t(y) * surface.Desc().width;
        std::fill(row + rect.left, row + rect.right, color);
    }
}

PixelRect Whole(const SurfaceDesc& desc) { return {0, 0, desc.width, desc.height}; }

}  // namespace

void SetContextAlive(bool alive) { g_bContextAlive = alive; }

bool HasContext() { return g_bContextAlive; }

Surface::Surface(const SurfaceDesc& desc) : m_desc(desc) {
    // In the default pool m_pixels stays empty, as the picture lives in the owner's texture.
    if (desc.pool == Pool::SystemMemory) m_pixels.assign(size_t(desc.width) * desc.height, 0);
}

Texture::~Texture() {
    if (m_handle && HasContext()) glDeleteTextures(1, &m_handle);
}

RenderToSurface::~RenderToSurface() {
    if (!HasContext()) return;
    // Names still 0 were never made, as the sample buffers of an object without multisampling. The
    // texture attached by the last scene belongs to its Texture and is not deleted here.
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_sampleFramebuffer) glDeleteFramebuffers(1, &m_sampleFramebuffer);
    if (m_sampleColor) glDeleteRenderbuffers(1, &m_sampleColor);
    if (m_depthBuffer) glDeleteRenderbuffers(1, &m_depthBuffer);
}

Result RenderToSurface::BeginScene(Surface& target) {
    // One scene at a time on the whole device: m_target shows that this object has one open,
    // m_sceneTarget that any object has.
    if (m_target || m_device->m_sceneTarget) return Result::InvalidCall;
    const SurfaceDesc& desc = target.Desc();
    if (desc.width != m_desc.width || desc.height != m_desc.height) return Result::InvalidCall;
    // A system-memory target gets no GL set-up; it is only noted as the scene's target, and Clear
    // then writes to its pixel array.
    if (desc.pool == Pool::Default) {
        if (!target.Owner()) return Result::InvalidCall;
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               target.Owner()->Handle(), 0);
        // The target's texture is attached anew for each scene. The check is on m_framebuffer even
        // when the scene draws into samples, since EndScene resolves into it. On failure no target
        // has been noted yet, so another scene can be begun.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return Result::Fail;
        }
        // This binding stays until EndScene, so that the scene's clears and draws land in the
        // samples.
        if (m_sampleFramebuffer) glBindFramebuffer(GL_FRAMEBUFFER, m_sampleFramebuffer);
        glViewport(0, 0, desc.width, desc.height);
    }
    m_target = &target;
    m_device->m_sceneTarget = &target;
    return Result::Ok;
}

Result RenderToSurface::EndScene(const PixelRect* changed) {
    if (!m_target) return Result::InvalidCall;
    m_device->m_scissor.reset();
    if (m_target->Desc().pool == Pool::Default) {
        // A blit obeys the scissor test. Left on, it would keep part of the samples from reaching
        // the surface.
        glDisable(GL_SCISSOR_TEST);
        if (m_sampleFramebuffer) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sampleFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
            // GL counts rows from the bottom.
            const PixelRect r = changed ? Clip(*changed, m_desc.width, m_desc.height) : Whole(m_desc);
            // In a surface 100 high, rows 10 to 30 from the top become GL rows 70 to 90: top is
            // 100 - 30 and bottom is 100 - 10.
            const int top = m_desc.height - r.bottom, bottom = m_desc.height - r.top;
            // Source and destination are the same rectangle, as GL resolves samples only between
            // rectangles of equal size.
            if (!r.Empty())
                glBlitFramebuffer(r.left, top, r.right, bottom, r.left, top, r.right, bottom, GL_COLOR_BUFFER_BIT,
                                  GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    m_target = nullptr;
    m_device->m_sceneTarget = nullptr;
    return Result::Ok;
}

Result RenderToSurface::CopyRects(const RenderToSurface& from, std::span<const PixelRect> rects) {
    // This object's scene must be open and the other's closed, which also rules out copying from
    // itself. GL copies between multisampled buffers only when their sample counts agree, and
    // depths only between equal depth formats.
    if (!m_target || m_target->Desc().pool != Pool::Default || from.m_target || from.m_desc.width != m_desc.width ||
        from.m_desc.height != m_desc.height || from.m_samples != m_samples || from.m_depth != m_depth)
        return Result::InvalidCall;
    // Each draws into its samples, or else into the surface its last scene attached.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.m_sampleFramebuffer ? from.m_sampleFramebuffer : from.m_framebuffer);
    const GLuint drawn = m_sampleFramebuffer ? m_sampleFramebuffer : m_framebuffer;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawn);
    // The blits would obey the scissor test, so it is off during the copies; ApplyScissor below
    // puts the scene's rectangle back.
    glDisable(GL_SCISSOR_TEST);
    const GLbitfield buffers = GL_COLOR_BUFFER_BIT | (m_depth ? GL_DEPTH_BUFFER_BIT : 0);
    for (const PixelRect& rect : rects) {
        const PixelRect r = Clip(rect, m_desc.width, m_desc.height);
        // GL counts rows from the bottom.
        const int top = m_desc.height - r.bottom, bottom = m_desc.height - r.top;
        // GL_NEAREST is required here: GL refuses a depth blit with any other filter.
        if (!r.Empty()) glBlitFramebuffer(r.left, top, r.right, bottom, r.left, top, r.right, bottom, buffers, GL_NEAREST);
    }
    // Both bindings return to the open scene's framebuffer; otherwise reads would go on coming
    // from the other object.
    glBindFramebuffer(GL_FRAMEBUFFER, drawn);
    m_device->ApplyScissor();
    // Asked once after all the copies, when the scene's state is already restored, so a failure
    // too leaves the scene ready for drawing.
    return glGetError() == GL_NO_ERROR ? Result::Ok : Result::Fail;
}

Device::Device(const DeviceCaps& caps) : m_caps(caps) {
    glGenFramebuffers(1, &m_readFramebuffer);
    // All stages are switched off first, then stage 0 gets its own operations, so the order
    // matters. States not named in this constructor stay 0 from their initialisers, which means
    // TEXARG_DIFFUSE for the stage arguments and FILTER_NONE for the samplers.
    for (auto& stage : m_stageStates) {
        stage[size_t(TextureStageState::ColorOp)] = TEXOP_DISABLE;
        stage[size_t(TextureStageState::AlphaOp)] = TEXOP_DISABLE;
    }
    m_stageStates[0][size_t(TextureStageState::ColorOp)] = TEXOP_MODULATE;
    m_stageStates[0][size_t(TextureStageState::AlphaOp)] = TEXOP_SELECT_ARG1;
    m_renderStates[size_t(RenderState::CullMode)] = CULL_COUNTERCLOCKWISE;
    m_renderStates[size_t(RenderState::DepthWrite)] = 1;
}

Device::~Device() {
    if (m_readFramebuffer && HasContext()) glDeleteFramebuffers(1, &m_readFramebuffer);
}

Result Device::CreateTexture(int width, int height, int levels, Usage usage, Format format,
                             std::unique_ptr<Texture>& texture) {
    // Exactly one mip level is accepted, and depth formats are refused because the storage below
    // is always colour.
    if (!ValidSize(width, height) || format == Format::D16 || levels != 1) return Result::InvalidCall;
    std::unique_ptr<Texture> made(new Texture());
    glGenTextures(1, &made->m_handle);
    glBindTexture(GL_TEXTURE_2D, made->m_handle);
    // The null pointer reserves storage without filling it; the contents are undefined until a
    // scene clears or draws them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter reads mipmaps. With level 0 alone, the linear filter and the
    // maximum level of 0 keep the texture complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The handle already belongs to made, whose destructor releases it on this return; the
    // caller's pointer is left untouched.
    if (glGetError() != GL_NO_ERROR) return Result::OutOfMemory;
    made->m_width = width;
    made->m_height = height;
    made->m_level0.m_desc = {width, height, format, Pool::Default};
    // A raw pointer back to the texture. It stays good when the unique_ptr is moved, since the
    // Texture itself does not move and cannot be copied.
    made->m_level0.m_owner = made.get();
    (void)usage;  // every texture of ours can be rendered into
    texture = std::move(made);
    return Result::Ok;
}

Result Device::CreateOffscreenPlainSurface(int width, int height, Format format, Pool pool,
                                           std::unique_ptr<Surface>& surface) {
    // Only system memory is served here; surfaces of the default pool come with their textures.
    if (!ValidSize(width, height) || format == Format::D16 || pool != Pool::SystemMemory)
        return Result::InvalidCall;
    surface = std::make_unique<Surface>(SurfaceDesc{width, height, format, pool});
    return Result::Ok;
}

Result Device::CreateRenderToSurface(int width, int height, Format format, bool depthStencil,
                                     Format depthFormat, std::unique_ptr<RenderToSurface>& object,
                                     int samples) {
    if (!ValidSize(width, height) || (depthStencil && depthFormat != Format::D16) || samples < 0)
        return Result::InvalidCall;
    std::unique_ptr<RenderToSurface> made(new RenderToSurface());
    made->m_device = this;
    made->m_desc = {width, height, format, Pool::Default};
    made->m_depth = depthStencil;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The wish is cut to what the driver allows: 8 wanted where 4 is the most gives 4. A result of
    // 1 becomes 0, the value that the rest of the class reads as no multisampling.
    made->m_samples = std::min(samples, int(maxSamples));
    if (made->m_samples < 2) made->m_samples = 0;
    glGenFramebuffers(1, &made->m_framebuffer);
    // Scenes draw into the multisampled framebuffer when there is one, else straight into
    // the surface's; the depth buffer belongs to the one drawn into.
    GLuint drawn = made->m_framebuffer;
    if (made->m_samples > 1) {
        glGenFramebuffers(1, &made->m_sampleFramebuffer);
        glGenRenderbuffers(1, &made->m_sampleColor);
        glBindRenderbuffer(GL_RENDERBUFFER, made->m_sampleColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, made->m_samples, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, made->m_sampleFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made->m_sampleColor);
        drawn = made->m_sampleFramebuffer;
    }
    if (depthStencil) {
        glGenRenderbuffers(1, &made->m_depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, made->m_depthBuffer);
        // With 0 samples this call makes ordinary storage, so it serves both cases. The count must
        // equal the colour buffer's, or the framebuffer would be incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, made->m_samples, GL_DEPTH_COMPONENT16, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, drawn);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, made->m_depthBuffer);
    }
    // Without samples there is no colour attachment yet, so the check is left to BeginScene, which
    // attaches the texture. With samples, m_sampleFramebuffer is still bound at this point and
    // already has all its buffers.
    const bool complete = made->m_samples == 0 || glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR || !complete) return Result::OutOfMemory;
    object = std::move(made);
    return Result::Ok;
}

Result Device::Clear(unsigned flags, uint32_t color, float z, uint32_t stencil, const PixelRect* rect) {
    if (!m_sceneTarget) return Result::InvalidCall;
    const SurfaceDesc& desc = m_sceneTarget->Desc();
    const PixelRect area = rect ? Clip(*rect, desc.width, desc.height) : Whole(desc);
    // A rectangle wholly outside the surface is no error; there is just nothing to clear.
    if (area.Empty()) return Result::Ok;
    if (desc.pool == Pool::SystemMemory) {
        // A system-memory surface has no depth or stencil, so those flags have no effect on it.
        if (flags & CLEAR_TARGET) ClearPixels(*m_sceneTarget, color, area);
        return Result::Ok;
    }
    GLbitfield mask = 0;
    if (flags & CLEAR_TARGET) {
        // The colour is 0xAARRGGBB while GL takes red, green, blue, alpha: 0x80FF4000 gives 1.0,
        // 0.251, 0 and 0.502.
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                     (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & CLEAR_ZBUFFER) {
        glClearDepth(z);
        // glClear obeys the depth mask, so with depth writes turned off by earlier drawing the old
        // depths would remain. The mask is left on afterwards.
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & CLEAR_STENCIL) {
        glClearStencil(GLint(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // The colour mask limits glClear in the same way.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (rect) {
        // GL counts rows from the bottom.
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.left, desc.height - area.bottom, area.Width(), area.Height());
    }
    glClear(mask);
    // Puts the scene's own scissor state back, so that later drawing is not confined to the
    // rectangle just cleared.
    ApplyScissor();
    return Result::Ok;
}

// Brings GL's scissor test in line with m_scissor. glScissor wants the lower left corner and a
// size: in a target 100 high, top 10 and bottom 30 give y = 70 and height 20.
void Device::ApplyScissor() const {
    if (!m_scissor || !m_sceneTarget) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(m_scissor->left, m_sceneTarget->Desc().height - m_scissor->bottom, m_scissor->Width(),
              m_scissor->Height());
}

Result Device::SetScissorRect(const PixelRect* rect) {
    if (!m_sceneTarget) return Result::InvalidCall;
    const SurfaceDesc& desc = m_sceneTarget->Desc();
    // Clipped to the target before it is kept, so ScissorRect reports the clipped rectangle and
    // not the one passed in.
    m_scissor = rect ? std::optional<PixelRect>(Clip(*rect, desc.width, desc.height)) : std::nullopt;
    if (desc.pool == Pool::Default) ApplyScissor();
    return Result::Ok;
}

Result Device::GetRenderTargetData(Surface& renderTarget, Surface& systemMemory, const PixelRect* rect) {
    const SurfaceDesc& from = renderTarget.Desc();
    const SurfaceDesc& to = systemMemory.Desc();
    // The picture is read from the owner's texture, not from sample buffers, so a multisampled
    // scene's drawing shows up only after its EndScene.
    if (from.pool != Pool::Default || !renderTarget.Owner() || to.pool != Pool::SystemMemory ||
        from.width != to.width || from.height != to.height)
        return Result::InvalidCall;
    const PixelRect area = rect ? Clip(*rect, from.width, from.height) : Whole(from);
    if (area.Empty()) return Result::Ok;
    GLint previous = 0;
    // Only the read binding is changed and later put back; the framebuffer being drawn into stays
    // bound throughout.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           renderTarget.Owner()->Handle(), 0);
    // Straight into the picture's rows; GL's first row is the bottom one, so the rows are
    // turned over in place afterwards. A failed copy leaves the picture as it was: an error
    // raised before keeps the read from starting, and a read that fails writes nothing.
    uint32_t* out = systemMemory.Pixels();
    if (glGetError() != GL_NO_ERROR) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
        return Result::Fail;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The row length is the whole picture's width, so a narrower rectangle lands in its own
    // columns and the pixels beside it are kept.
    glPixelStorei(GL_PACK_ROW_LENGTH, from.width);
    // GL_BGRA with the reversed 8888 type yields 0xAARRGGBB in each uint32_t. The first pixel goes
    // to top * width + left: for width 200, top 10 and left 5, that is index 2005.
    glReadPixels(area.left, from.height - area.bottom, area.Width(), area.Height(), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, out + size_t(area.top) * from.width + area.left);
    // Pack settings belong to the context, so the row length returns to GL's default for other
    // reads.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    if (glGetError() != GL_NO_ERROR) return Result::Fail;
    const size_t rowPixels = size_t(area.Width());
    // A member, so that repeated reads of the same width reuse its memory.
    m_readRow.resize(rowPixels);
    // Swaps rows from the outside inwards: for rows 10 to 29, first 10 with 29 and last 19 with
    // 20. With an odd number of rows the middle one stays where it is.
    for (int top = area.top, bottom = area.bottom - 1; top < bottom; ++top, --bottom) {
        uint32_t* upper = out + size_t(top) * from.width + area.left;
        uint32_t* lower = out + size_t(bottom) * from.width + area.left;
        std::memcpy(m_readRow.data(), upper, rowPixels * 4);
        std::memcpy(upper, lower, rowPixels * 4);
        std::memcpy(lower, m_readRow.data(), rowPixels * 4);
    }
    return Result::Ok;
}

// Only records the value, without a GL call. A stage outside 0 to 7 is ignored.
void Device::SetTextureStageState(int stage, TextureStageState state, uint32_t value) {
    if (stage >= 0 && stage < MAX_TEXTURE_STAGES) m_stageStates[size_t(stage)][size_t(state)] = value;
}

uint32_t Device::GetTextureStageState(int stage, TextureStageState state) const {
    // The 0 for a stage out of range is no TextureOp, but as an argument it reads the same as
    // TEXARG_DIFFUSE.
    return stage >= 0 && stage < MAX_TEXTURE_STAGES ? m_stageStates[size_t(stage)][size_t(state)] : 0;
}

void Device::SetSamplerState(int sampler, SamplerState state, uint32_t value) {
    // Samplers share the stages' limit, and an index out of range is ignored here too.
    if (sampler >= 0 && sampler < MAX_TEXTURE_STAGES) m_samplerStates[size_t(sampler)][size_t(state)] = value;
}

uint32_t Device::GetSamplerState(int sampler, SamplerState state) const {
    // Out of range gives 0, the same value as FILTER_NONE.
    return sampler >= 0 && sampler < MAX_TEXTURE_STAGES ? m_samplerStates[size_t(sampler)][size_t(state)] : 0;
}

Result Device::SetLight(int index, const Light& light) {
    if (index < 0 || index >= MAX_LIGHTS) return Result::InvalidCall;
    // Stores a copy and does not switch the light on; that is left to LightEnable.
    m_lights[size_t(index)] = light;
    return Result::Ok;
}

Result Device::LightEnable(int index, bool enable) {
    if (index < 0 || index >= MAX_LIGHTS) return Result::InvalidCall;
    // Lights start disabled. Switching one off keeps its settings, so it can be enabled again
    // without another SetLight.
    m_lightEnabled[size_t(index)] = enable;
    return Result::Ok;
}

}  // namespace platform
