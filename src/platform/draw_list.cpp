/*
 * Turns rectangles and free quadrilaterals into one vertex array plus a list of runs, each holding
 * neighbouring quads of the same texture. Both ways in end at Append, which decides whether a quad
 * extends the last run; only AddQuad applies the clip first. Recording order is drawing order, so
 * a quad is not moved into an earlier run even when the texture matches.
 */
#include "platform/draw_list.h"

#include <algorithm>

namespace platform {

void DrawList::Clear() {
    m_vertices.clear();
    m_commands.clear();
    m_clipped = false;
}

void DrawList::SetClip(const DrawRect& clip) {
    m_clipped = true;
    m_clip = clip;
}

void DrawList::ResetClip() { m_clipped = false; }

void DrawList::AddQuad(const GpuTexture* texture, const DrawRect& position, const DrawRect& uv, uint32_t color) {
    DrawRect p = position, t = uv;
    if (m_clipped) {
        const float width = position.right - position.left, height = position.bottom - position.top;
        // An empty quad draws nothing and would divide by zero below.
        if (width <= 0 || height <= 0) return;
        // Texture distance per pixel, so a cut edge moves its coordinate in proportion: for a quad
        // from 0 to 100 with u from 0 to 1, du is 0.01 and a clip starting at 25 gives t.left
        // 0.25.
        const float du = (uv.right - uv.left) / width, dv = (uv.bottom - uv.top) / height;
        p.left = std::max(position.left, m_clip.left);
        p.top = std::max(position.top, m_clip.top);
        p.right = std::min(position.right, m_clip.right);
        p.bottom = std::min(position.bottom, m_clip.bottom);
        if (p.left >= p.right || p.top >= p.bottom) return;
        t.left = uv.left + (p.left - position.left) * du;
        t.right = uv.left + (p.right - position.left) * du;
        t.top = uv.top + (p.top - position.top) * dv;
        t.bottom = uv.top + (p.bottom - position.top) * dv;
    }
    const DrawVertex corners[4] = {{p.left, p.top, t.left, t.top, color},
                                   {p.right, p.top, t.right, t.top, color},
                                   {p.right, p.bottom, t.right, t.bottom, color},
                                   {p.left, p.bottom, t.left, t.bottom, color}};
    Append(texture, corners);
}

void DrawList::AddFan(const GpuTexture* texture, const DrawVertex (&corners)[4]) { Append(texture, corners); }

void DrawList::Append(const GpuTexture* texture, const DrawVertex (&corners)[4]) {
    if (m_commands.empty() || m_commands.back().texture != texture)
        m_commands.push_back({texture, uint32_t(m_vertices.size()), 0});
    // The fan (0, 1, 2, 3) as two triangles.
    for (int index : {0, 1, 2, 0, 2, 3}) m_vertices.push_back(corners[index]);
    m_commands.back().vertexCount += 6;
}

}  // namespace platform
