// Draws a draw list with one shader that samples up to four textures, picked per
// vertex, so that a dialog's quads, pictures and glyphs go out in a handful of calls.
#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/gpu_texture.h"

namespace platform {
namespace {

constexpr int UNITS = 4;
constexpr float PLAIN_UNIT = float(UNITS);  // no texture: the colour alone

constexpr const char* VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexcoord;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aUnit;
uniform vec2 uSize;
out vec2 vTexcoord;
out vec4 vColor;
flat out int vUnit;
void main() {
    gl_Position = vec4(aPosition.x / uSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uSize.y * 2.0, 0.0, 1.0);
    vTexcoord = aTexcoord;
    vColor = aColor.zyxw;  // the bytes of 0xAARRGGBB in memory are b, g, r, a
    vUnit = int(aUnit + 0.5);
}
)";

constexpr const char* FRAGMENT_SHADER = R"(#version 330 core
in vec2 vTexcoord;
in vec4 vColor;
flat in int vUnit;
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform sampler2D uTexture2;
uniform sampler2D uTexture3;
out vec4 fragColor;
void main() {
    vec4 texel = vec4(1.0);
    if (vUnit == 0) texel = texture(uTexture0, vTexcoord);
    else if (vUnit == 1) texel = texture(uTexture1, vTexcoord);
    else if (vUnit == 2) texel = texture(uTexture2, vTexcoord);
    else if (vUnit == 3) texel = texture(uTexture3, vTexcoord);
    fragColor = texel * vColor;
}
)";

struct GpuVertex {
    float x, y, u, v;
    uint32_t color;
    float unit;
};

GLuint CompileShader(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram() {
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, VERTEX_SHADER);
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    GLuint program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return program;
}

// The enables and bindings the renderer changes, put back afterwards for the model drawing.
struct SavedState {
    GLboolean blend, depthTest, cullFace, scissorTest, depthMask;
    GLint program, vertexArray, blendSource, blendDestination, activeTexture;
    std::array<GLint, UNITS> textures;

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
        for (int unit = 0; unit < UNITS; ++unit) {
            glActiveTexture(GL_TEXTURE0 + GLenum(unit));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures[size_t(unit)]);
        }
    }

    static void Enable(GLenum capability, GLboolean on) { on ? glEnable(capability) : glDisable(capability); }

    void Restore() const {
        Enable(GL_BLEND, blend);
        Enable(GL_DEPTH_TEST, depthTest);
        Enable(GL_CULL_FACE, cullFace);
        Enable(GL_SCISSOR_TEST, scissorTest);
        glDepthMask(depthMask);
        glBlendFunc(GLenum(blendSource), GLenum(blendDestination));
        for (int unit = 0; unit < UNITS; ++unit) {
            glActiveTexture(GL_TEXTURE0 + GLenum(unit));
            glBindTexture(GL_TEXTURE_2D, GLuint(textures[size_t(unit)]));
        }
        glActiveTexture(GLenum(activeTexture));
        glUseProgram(GLuint(program));
        glBindVertexArray(GLuint(vertexArray));
    }
};

// One draw call: a run of vertices and the textures its units sample.
struct Batch {
    std::array<const GpuTexture*, UNITS> textures{};
    int used = 0;
    GLint first = 0;
    GLsizei count = 0;

    // The unit of the texture in this batch, adding it; -1 when all units are taken.
    int UnitOf(const GpuTexture* texture) {
        for (int unit = 0; unit < used; ++unit)
            if (textures[size_t(unit)] == texture) return unit;
        if (used == UNITS) return -1;
        textures[size_t(used)] = texture;
        return used++;
    }
};

}  // namespace

DrawListRenderer::~DrawListRenderer() {
    if (!SDL_GL_GetCurrentContext()) return;
    if (m_buffer) glDeleteBuffers(1, &m_buffer);
    if (m_vertexArray) glDeleteVertexArrays(1, &m_vertexArray);
    if (m_program) glDeleteProgram(m_program);
}

std::unique_ptr<DrawListRenderer> DrawListRenderer::Create() {
    if (!SDL_GL_GetCurrentContext()) return nullptr;
    std::unique_ptr<DrawListRenderer> renderer(new DrawListRenderer());
    renderer->m_program = LinkProgram();
    if (!renderer->m_program) return nullptr;
    renderer->m_sizeLocation = glGetUniformLocation(renderer->m_program, "uSize");
    GLint previousProgram = 0, previousArray = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glUseProgram(renderer->m_program);
    for (int unit = 0; unit < UNITS; ++unit) {
        const std::string name = "uTexture" + std::to_string(unit);
        glUniform1i(glGetUniformLocation(renderer->m_program, name.c_str()), unit);
    }
    glGenVertexArrays(1, &renderer->m_vertexArray);
    glGenBuffers(1, &renderer->m_buffer);
    glBindVertexArray(renderer->m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, renderer->m_buffer);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, unit)));
    glBindVertexArray(GLuint(previousArray));
    glUseProgram(GLuint(previousProgram));
    if (glGetError() != GL_NO_ERROR) return nullptr;
    return renderer;
}

int DrawListRenderer::Render(const DrawList& list, int targetWidth, int targetHeight) {
    if (list.Empty() || targetWidth <= 0 || targetHeight <= 0) return 0;

    // Commands in order, cut into batches of at most four textures each.
    static thread_local std::vector<GpuVertex> vertices;
    static thread_local std::vector<Batch> batches;
    vertices.clear();
    batches.assign(1, Batch{});
    const std::vector<DrawVertex>& source = list.Vertices();
    for (const DrawCommand& command : list.Commands()) {
        float unit = PLAIN_UNIT;
        if (command.texture && command.texture->Handle()) {
            int found = batches.back().UnitOf(command.texture);
            if (found < 0) {
                batches.push_back(Batch{});
                batches.back().first = GLint(vertices.size());
                found = batches.back().UnitOf(command.texture);
            }
            unit = float(found);
        }
        for (uint32_t i = 0; i < command.vertexCount; ++i) {
            const DrawVertex& v = source[command.firstVertex + i];
            vertices.push_back({v.x, v.y, v.u, v.v, v.color, unit});
        }
        batches.back().count += GLsizei(command.vertexCount);
    }

    SavedState saved;
    saved.Save();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_program);
    glUniform2f(m_sizeLocation, float(targetWidth), float(targetHeight));
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const size_t bytes = vertices.size() * sizeof(GpuVertex);
    if (bytes > m_bufferBytes) {
        m_bufferBytes = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_bufferBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices.data());

    int calls = 0;
    for (const Batch& batch : batches) {
        if (batch.count == 0) continue;
        for (int unit = 0; unit < batch.used; ++unit) {
            glActiveTexture(GL_TEXTURE0 + GLenum(unit));
            glBindTexture(GL_TEXTURE_2D, batch.textures[size_t(unit)]->Handle());
        }
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
        ++calls;
    }
    saved.Restore();
    return calls;
}

}  // namespace platform
