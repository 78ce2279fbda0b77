// Draws a draw list: one draw call per run of quads that share a texture, with texels
// and tints premultiplied by their alpha. One texture per call keeps llvmpipe at one
// texture fetch a pixel; sampling several textures in one call costs a fetch from each.
#include "platform/gl_api.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/draw_list.h"
#include "platform/gl_program.h"
#include "platform/gpu_texture.h"

namespace platform {
namespace {

// Maps list units to clip space with y turned over, as the list counts down from the top and GL
// counts up: with uSize 800 by 600, (0, 0) lands at (-1, 1) and (400, 150) at (0, 0.5).
constexpr const char* VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexcoord;
layout(location = 2) in vec4 aColor;
uniform vec2 uSize;
out vec2 vTexcoord;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition.x / uSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uSize.y * 2.0, 0.0, 1.0);
    vTexcoord = aTexcoord;
    vColor = aColor.zyxw;  // the bytes of 0xAARRGGBB in memory are b, g, r, a
}
)";

// Texel and tint both come in premultiplied, so their product is premultiplied as well, which the
// blend function set in Render relies on.
constexpr const char* FRAGMENT_SHADER = R"(#version 330 core
in vec2 vTexcoord;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vTexcoord) * vColor;
}
)";

// Textures hold premultiplied texels, so the colours that tint them are premultiplied too.
uint32_t Premultiplied(uint32_t argb) {
    // Each colour channel is scaled by a / 255 and rounded to nearest, while alpha itself stays as
    // it is. 0x80FF0000 has a = 128, so red becomes (255 * 128 + 127) / 255 = 128 and the result
    // is 0x80800000. The division binds before the shift, so the channel is scaled first and then
    // moved back to its place.
    const uint32_t a = argb >> 24;
    auto channel = [&](int shift) { return (((argb >> shift) & 0xFF) * a + 127) / 255 << shift; };
    return a << 24 | channel(16) | channel(8) | channel(0);
}

// Whether a quad (its six vertices) covers no pixel centre inside the rectangle.
bool Outside(const DrawVertex* quad, const PixelRect& rect) {
    // Tests the bounding box of the six vertices, so a turned quad whose box reaches into the
    // rectangle is kept even if the quad itself misses it. That costs a few vertices but loses no
    // pixels.
    float left = quad[0].x, right = left, top = quad[0].y, bottom = top;
    for (int i = 1; i < 6; ++i) {
        left = std::min(left, quad[i].x);
        right = std::max(right, quad[i].x);
        top = std::min(top, quad[i].y);
        bottom = std::max(bottom, quad[i].y);
    }
    // Edges that merely touch count as outside: with rect.left at 10, a quad ending at x = 10
    // reaches no further than the pixel centre at 9.5.
    return right <= float(rect.left) || left >= float(rect.right) || bottom <= float(rect.top) ||
           top >= float(rect.bottom);
}

// The enables and bindings the renderer changes, put back afterwards for the model drawing.
struct SavedState {
    GLboolean blend, depthTest, cullFace, scissorTest, depthMask;
    GLint program, vertexArray, blendSource, blendDestination, activeTexture, texture;

    void Save() {
        blend = glIsEnabled(GL_BLEND);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        cullFace = glIsEnabled(GL_CULL_FACE);
        scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSource);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDestination);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // A texture binding belongs to the active unit, so the caller's unit is noted first and
        // unit 0, the one Render draws with, is selected before its binding is read.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    }

    static void Enable(GLenum capability, GLboolean on) { on ? glEnable(capability) : glDisable(capability); }

    void Restore() const {
        Enable(GL_BLEND, blend);
        Enable(GL_DEPTH_TEST, depthTest);
        Enable(GL_CULL_FACE, cullFace);
        Enable(GL_SCISSOR_TEST, scissorTest);
        glDepthMask(depthMask);
        glBlendFunc(GLenum(blendSource), GLenum(blendDestination));
        // Must come before the caller's unit is made active again: unit 0 is still selected here,
        // and that is where the saved binding was read.
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glActiveTexture(GLenum(activeTexture));
        glUseProgram(GLuint(program));
        glBindVertexArray(GLuint(vertexArray));
    }
};

}  // namespace

DrawListRenderer::~DrawListRenderer() {
    // GL calls need a current context. The zero checks below matter because Create drops a
    // half-built renderer through this destructor when one of its steps fails.
    if (!CurrentGlContext()) return;
    if (m_buffer) glDeleteBuffers(1, &m_buffer);
    if (m_vertexArray) glDeleteVertexArrays(1, &m_vertexArray);
    if (m_program) glDeleteProgram(m_program);
}

std::unique_ptr<DrawListRenderer> DrawListRenderer::Create() {
    if (!CurrentGlContext()) return nullptr;
    std::unique_ptr<DrawListRenderer> renderer(new DrawListRenderer());
    renderer->m_program = LinkGlProgram(VERTEX_SHADER, FRAGMENT_SHADER);
    if (!renderer->m_program) return nullptr;
    renderer->m_sizeLocation = glGetUniformLocation(renderer->m_program, "uSize");
    // Plain colours sample a white texel.
    renderer->m_white = CreateFlatTexture(Image{1, 1, {255, 255, 255, 255}});
    if (!renderer->m_white) return nullptr;
    GLint previousProgram = 0, previousArray = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    // glUniform1i acts on the program in use. The sampler's unit is kept in the program, so
    // setting it once here is enough for every Render.
    glUseProgram(renderer->m_program);
    glUniform1i(glGetUniformLocation(renderer->m_program, "uTexture"), 0);
    glGenVertexArrays(1, &renderer->m_vertexArray);
    glGenBuffers(1, &renderer->m_buffer);
    glBindVertexArray(renderer->m_vertexArray);
    // The buffer has to be bound before the attribute pointers are set, as each pointer takes the
    // buffer bound at that moment into the vertex array. Render can then get the whole layout by
    // binding the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, renderer->m_buffer);
    const GLsizei stride = sizeof(DrawListRenderer::GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DrawListRenderer::GpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DrawListRenderer::GpuVertex, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE turns each byte from 0 to 255 into 0 to 1. The four bytes arrive in memory order,
    // and the vertex shader puts them back into r, g, b, a.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(DrawListRenderer::GpuVertex, color)));
    glBindVertexArray(GLuint(previousArray));
    glUseProgram(GLuint(previousProgram));
    if (glGetError() != GL_NO_ERROR) return nullptr;
    return renderer;
}

// Rebuilds both member vectors from scratch, keeping their capacity between calls. Commands are
// renumbered to index the kept vertices, not the list's own.
void DrawListRenderer::Gather(const DrawList& list, const PixelRect* scissor) {
    m_vertices.clear();
    m_commands.clear();
    const std::vector<DrawVertex>& vertices = list.Vertices();
    for (const DrawCommand& command : list.Commands()) {
        const uint32_t first = uint32_t(m_vertices.size());
        // Steps by six because a quad is stored as two triangles; this needs each command's vertex
        // count to be a multiple of six.
        for (uint32_t quad = command.firstVertex; quad < command.firstVertex + command.vertexCount; quad += 6) {
            if (scissor && Outside(&vertices[quad], *scissor)) continue;
            for (uint32_t i = quad; i < quad + 6; ++i) {
                const DrawVertex& v = vertices[i];
                m_vertices.push_back({v.x, v.y, v.u, v.v, Premultiplied(v.color)});
            }
        }
        // Kept vertices are contiguous, so runs can simply be extended. With textures A, B, A of
        // one quad each and B's quad left out, the second A starts at vertex 6, right after the
        // first, and the result is one command of 12 vertices.
        const uint32_t count = uint32_t(m_vertices.size()) - first;
        if (count == 0) continue;
        // Left-out quads may bring two runs of one texture together.
        if (!m_commands.empty() && m_commands.back().texture == command.texture)
            m_commands.back().vertexCount += count;
        else
            m_commands.push_back({command.texture, first, count});
    }
}

int DrawListRenderer::Render(const DrawList& list, float targetWidth, float targetHeight, const PixelRect* scissor) {
    // The vertex shader divides by the target size, so a size of zero or less must not get
    // through.
    if (list.Empty() || targetWidth <= 0 || targetHeight <= 0) return 0;
    Gather(list, scissor);
    if (m_vertices.empty()) return 0;

    // The early returns all lie above this point; one added between Save and Restore would leave
    // the caller's state changed.
    SavedState saved;
    saved.Save();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);  // the scissor stays: the device's limits the picture to redo
    glEnable(GL_BLEND);
    // The source factor is one because alpha has already been multiplied into the colours; using
    // source alpha here would apply it twice and darken translucent quads.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_program);
    glUniform2f(m_sizeLocation, targetWidth, targetHeight);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const size_t bytes = m_vertices.size() * sizeof(DrawListRenderer::GpuVertex);
    // Grows to twice the need and never shrinks: 100 quads take 600 vertices of 20 bytes, 12000 in
    // all, so 24000 are allocated and later lists up to that size reuse the storage.
    if (bytes > m_bufferBytes) {
        m_bufferBytes = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_bufferBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), m_vertices.data());

    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    for (const DrawCommand& command : m_commands) {
        // A command without a texture, or whose texture has no GL handle, samples the white texel,
        // which leaves the vertex colour unchanged.
        const GpuTexture* texture = command.texture && command.texture->Handle() ? command.texture : m_white.get();
        glBindTexture(GL_TEXTURE_2D, texture->Handle());
        glDrawArrays(GL_TRIANGLES, GLint(command.firstVertex), GLsizei(command.vertexCount));
        ++calls;
    }
    saved.Restore();
    return calls;
}

}  // namespace platform
