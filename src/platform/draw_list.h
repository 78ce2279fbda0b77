// A list of textured, coloured quads recorded in drawing order, and the one call that
// draws it into the open scene. Recording needs no device; consecutive quads are merged
// into as few draw calls as the textures they use allow.
//
// Positions are in pixels of the target with (0, 0) at the top-left corner of the
// top-left pixel; texture coordinates are fractions of the texture (0 to 1 covers it
// once, beyond that it repeats); colours are 0xAARRGGBB and multiply the texels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pixel_rect.h"

namespace platform {

class GpuTexture;

struct DrawRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct DrawVertex {
    float x = 0, y = 0, u = 0, v = 0;
    uint32_t color = 0;
};

// A run of whole triangles that share one texture; null draws plain colour.
struct DrawCommand {
    const GpuTexture* texture = nullptr;
    uint32_t firstVertex = 0, vertexCount = 0;
};

class DrawList {
public:
    void Clear();
    // Quads recorded from now on are cut to the rectangle, their texture coordinates
    // following the cut; a clip with no area drops them.
    void SetClip(const DrawRect& clip);
    void ResetClip();

    void AddQuad(const GpuTexture* texture, const DrawRect& position, const DrawRect& uv, uint32_t color);
    // Four corners in fan order (any quadrilateral, such as a turned needle); not clipped.
    void AddFan(const GpuTexture* texture, const DrawVertex (&corners)[4]);

    const std::vector<DrawVertex>& Vertices() const { return m_vertices; }
    const std::vector<DrawCommand>& Commands() const { return m_commands; }
    bool Empty() const { return m_vertices.empty(); }

private:
    void Append(const GpuTexture* texture, const DrawVertex (&corners)[4]);

    std::vector<DrawVertex> m_vertices;  // three per triangle
    std::vector<DrawCommand> m_commands;
    bool m_clipped = false;
    DrawRect m_clip;
};

// Draws lists with alpha blending and no depth test over whatever the open scene holds,
// one draw call per command. Textures come from CreateFlatTexture (premultiplied texels).
// Lives while the GL context does.
class DrawListRenderer {
public:
    ~DrawListRenderer();
    DrawListRenderer(const DrawListRenderer&) = delete;
    DrawListRenderer& operator=(const DrawListRenderer&) = delete;
    // Null when the GL objects cannot be made.
    static std::unique_ptr<DrawListRenderer> Create();

    // Draws into the bound target, whose whole is the given size in the list's units (a
    // target of more pixels than that draws the list larger); returns the number of draw calls.
    // With a scissor rectangle (the one the device set), quads wholly outside it are left
    // out before anything is handed to GL: a pass that redoes one gauge costs its quads.
    int Render(const DrawList& list, float targetWidth, float targetHeight, const PixelRect* scissor = nullptr);

private:
    DrawListRenderer() = default;
    // The list's quads that may touch the scissor rectangle, as the GPU takes them.
    void Gather(const DrawList& list, const PixelRect* scissor);
    unsigned m_program = 0, m_vertexArray = 0, m_buffer = 0;
    int m_sizeLocation = -1;
    size_t m_bufferBytes = 0;
    std::shared_ptr<GpuTexture> m_white;
    struct GpuVertex {
        float x, y, u, v;
        uint32_t color;
    };
    std::vector<GpuVertex> m_vertices;
    std::vector<DrawCommand> m_commands;  // the list's commands over the vertices kept
};

}  // namespace platform
