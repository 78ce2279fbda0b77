/*
 * Draws a posed frame tree into a square image with a small software rasteriser. Collect walks the
 * tree and turns frames into a flat list with their combined matrices, which is then split so that
 * deferred items come last. RenderPreview projects each item's vertices, fills its triangles pixel
 * by pixel against a shared depth buffer, and shades with two lights, a highlight and a cube-map
 * reflection. Opaque pixels overwrite the colour buffer while deferred ones blend with it, so the
 * draw order is part of the result.
 */
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "car_frame_table.h"

namespace make_models {

using namespace platform;

namespace {

struct Rgba {
    float r, g, b, a;
};

// Nearest-texel lookup with wrapping: subtracting the floor turns −0.25 into 0.75. A missing or
// zero-width image gives white, which leaves the material's tint unchanged.
Rgba Sample(const Image* image, Vector2 uv) {
    if (!image || image->width == 0) return {1, 1, 1, 1};
    float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
    // The fraction can round up to exactly 1 for a tiny negative coordinate, so the index is held
    // to the last texel.
    const int x = std::min(image->width - 1, static_cast<int>(u * image->width));
    const int y = std::min(image->height - 1, static_cast<int>(v * image->height));
    const std::uint8_t* p = &image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Looks up the direction d, which needs no unit length. The component with the largest magnitude
// picks the face, x winning ties over y and y over z, and the other two are divided by it. For d =
// (2, 1, 0) that is the positive x face with s = 0 and t = −1, giving the coordinate (0.5, 0.25).
// A face with no images reads as white.
Rgba SampleCube(const CubeImage& cube, Vector3 d) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    int face;
    float s, t, m;
    if (ax >= ay && ax >= az) {
        m = ax;
        face = d.x > 0 ? CUBE_POSITIVE_X : CUBE_NEGATIVE_X;
        s = d.x > 0 ? -d.z : d.z;
        t = -d.y;
    } else if (ay >= az) {
        m = ay;
        face = d.y > 0 ? CUBE_POSITIVE_Y : CUBE_NEGATIVE_Y;
        s = d.x;
        t = d.y > 0 ? d.z : -d.z;
    } else {
        m = az;
        face = d.z > 0 ? CUBE_POSITIVE_Z : CUBE_NEGATIVE_Z;
        s = d.z > 0 ? d.x : -d.x;
        t = -d.y;
    }
    if (cube.faces[face].empty()) return {1, 1, 1, 1};
    return Sample(&cube.faces[face][0], {0.5f * (s / m + 1), 0.5f * (t / m + 1)});
}

// Points into the caller's tree rather than copying it, so the tree must outlive the list.
struct DrawItem {
    const Frame* frame;
    Matrix combined;
    bool deferred;
};

// Adds this frame and then its descendants, parents before children. Matrices act on row vectors,
// so the leftmost factor applies first.
void Collect(const Frame& frame, const Frame* parent, const Matrix& parentCombined, const PreviewPose& pose,
             bool deferred, std::vector<DrawItem>& out) {
    Matrix local = LocalMatrix(frame, parent);
    if (auto r = pose.rotations.find(frame.name); r != pose.rotations.end()) {
        // Placed on the left, the pose's rotation turns the frame about its own origin before its
        // rest transform puts it in the parent.
        local = MatrixRotationYawPitchRoll(r->second.y, r->second.x, r->second.z) * local;
    }
    // The lift goes into the translation row after the rotation, so it runs along the parent's y
    // axis however the frame is turned.
    if (auto l = pose.lifts.find(frame.name); l != pose.lifts.end()) local.m[3][1] += l->second;
    const Matrix combined = local * parentCombined;
    const bool tail = frame.name == CAR_TAIL_LIGHTS;
    // The tail-light frame's own mesh is left out, but its children are still visited.
    if (!frame.mesh.Empty() && !tail) out.push_back({&frame, combined, deferred});
    // A listed name defers the frame's descendants at every depth, not the frame's own mesh.
    const bool deferredParent = std::find(models::DEFERRED_FRAME_NAMES.begin(), models::DEFERRED_FRAME_NAMES.end(),
                                          frame.name) != models::DEFERRED_FRAME_NAMES.end();
    for (const auto& child : frame.children) {
        Collect(*child, &frame, combined, pose, deferred || deferredParent, out);
    }
}

}  // namespace

Image RenderPreview(const Frame& root, const PreviewPose& pose, const PreviewCamera& camera,
                    const std::map<std::string, Image>& textures, const CubeImage& environment, int size) {
    std::vector<DrawItem> items;
    Collect(root, nullptr, MatrixIdentity(), pose, false, items);
    // Deferred items blend with the pixels already there, so the opaque ones must be drawn first.
    // The stable form keeps tree order within each group; nothing is sorted by distance.
    std::stable_partition(items.begin(), items.end(), [](const DrawItem& d) { return !d.deferred; });

    // Up is fixed at +y, so the camera must not look straight along the y axis.
    const Matrix view = MatrixLookAtLH(camera.eye, camera.at, {0, 1, 0});
    const Matrix proj = MatrixPerspectiveFovLH(camera.fovY, 1.0f, 1.0f, 500.0f);
    const Matrix viewProj = view * proj;
    std::vector<float> depth(static_cast<std::size_t>(size) * size, 1e30f);
    std::vector<Rgba> colour(static_cast<std::size_t>(size) * size, Rgba{1, 1, 1, 1});
    const Vector3 light = Normalize(Vector3{-0.5f, 1.0f, -0.6f});
    const Vector3 fill = Normalize(Vector3{0.7f, 0.3f, 0.5f});

    // screen holds pixel x and y, with the clip-space w, which is the distance along the view
    // direction, in z.
    struct Projected {
        Vector3 screen, world, normal;
        Vector2 uv;
    };
    for (const DrawItem& item : items) {
        const Mesh local = LocalMesh(*item.frame);
        std::vector<Projected> pv(local.vertices.size());
        for (std::size_t i = 0; i < local.vertices.size(); ++i) {
            const Vertex& v = local.vertices[i];
            // The combined matrix expects positions in the frame's own space, which is why the
            // mesh goes through LocalMesh first.
            Vector3 w = TransformCoord(v.position, item.combined);
            Vector4 c = Transform(w, viewProj);
            pv[i] = {{(c.x / c.w * 0.5f + 0.5f) * size, (0.5f - c.y / c.w * 0.5f) * size, c.w},
                     w,
                     Normalize(TransformNormal(v.normal, item.combined)),
                     v.uv};
        }
        for (std::size_t f = 0; f < local.faces.size(); ++f) {
            const Material& mat = local.materials[local.faceMaterials[f]];
            const Image* tex = nullptr;
            if (auto t = textures.find(mat.texture); t != textures.end()) tex = &t->second;
            const Projected& a = pv[local.faces[f][0]];
            const Projected& b = pv[local.faces[f][1]];
            const Projected& c = pv[local.faces[f][2]];
            // Triangles are not clipped: one corner nearer than the near distance of 1 drops the
            // whole triangle, which also keeps tiny or negative w out of the divisions below.
            if (a.screen.z < 1 || b.screen.z < 1 || c.screen.z < 1) continue;
            // Twice the signed area. Corners (0, 0), (4, 0), (0, 4) give 16.
            const float area = (b.screen.x - a.screen.x) * (c.screen.y - a.screen.y) -
                               (b.screen.y - a.screen.y) * (c.screen.x - a.screen.x);
            // Front faces are clockwise on screen; with y pointing down that is a positive area.
            if (area <= 0) continue;
            // The bounding box is cut to the image; a triangle wholly outside leaves an empty
            // range, so the loops do nothing.
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.screen.x, b.screen.x, c.screen.x}))));
            const int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.screen.x, b.screen.x, c.screen.x}))));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.screen.y, b.screen.y, c.screen.y}))));
            const int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.screen.y, b.screen.y, c.screen.y}))));
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const float px = x + 0.5f, py = y + 0.5f;
                    // Edge functions at the pixel's centre, each belonging to the opposite corner.
                    // They add up to the area: in the triangle above, pixel (1, 1) gives 4, 6 and
                    // 6, hence weights 0.25, 0.375 and 0.375. Zero counts as inside, so adjoining
                    // triangles leave no gap.
                    float w0 = (b.screen.x - px) * (c.screen.y - py) - (b.screen.y - py) * (c.screen.x - px);
                    float w1 = (c.screen.x - px) * (a.screen.y - py) - (c.screen.y - py) * (a.screen.x - px);
                    float w2 = (a.screen.x - px) * (b.screen.y - py) - (a.screen.y - py) * (b.screen.x - px);
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    w0 /= area, w1 /= area, w2 /= area;
                    // Perspective-correct interpolation through 1/w.
                    const float iw = w0 / a.screen.z + w1 / b.screen.z + w2 / c.screen.z;
                    // Halfway on screen between depths 2 and 6 this gives 3, not 4.
                    const float z = 1 / iw;
                    const std::size_t k = static_cast<std::size_t>(y) * size + x;
                    // At equal depth the pixel drawn first stays.
                    if (z >= depth[k]) continue;
                    auto lerp3 = [&](Vector3 p, Vector3 q, Vector3 r) {
                        return (p * (w0 / a.screen.z) + q * (w1 / b.screen.z) + r * (w2 / c.screen.z)) * z;
                    };
                    const Vector3 n = Normalize(lerp3(a.normal, b.normal, c.normal));
                    const Vector3 world = lerp3(a.world, b.world, c.world);
                    Vector2 uv{(a.uv.x * (w0 / a.screen.z) + b.uv.x * (w1 / b.screen.z) + c.uv.x * (w2 / c.screen.z)) * z,
                               (a.uv.y * (w0 / a.screen.z) + b.uv.y * (w1 / b.screen.z) + c.uv.y * (w2 / c.screen.z)) * z};
                    const Rgba t = Sample(tex, uv);
                    const Vector3 toEye = Normalize(camera.eye - world);
                    // Ambient, main light and fill light. A normal pointing straight at the main
                    // light gets 0.38 + 0.62 = 1, as the fill light is then behind it.
                    const float diffuse = 0.38f + 0.62f * std::max(0.0f, Dot(n, light)) + 0.2f * std::max(0.0f, Dot(n, fill));
                    const Vector3 half = Normalize(light + toEye);
                    // One component is enough because MakeMaterial sets all three specular values
                    // equal.
                    const float highlight = mat.specular.x * std::pow(std::max(0.0f, Dot(n, half)), mat.power);
                    // Mirrors the direction to the eye about the normal.
                    const Vector3 reflected = n * (2 * Dot(n, toEye)) - toEye;
                    const Rgba env = SampleCube(environment, reflected);
                    // Read by position in the list MakeMaterial builds, not by name; shorter lists
                    // count as no reflection and no glow.
                    const float refl = mat.defaults.size() > 3 ? mat.defaults[3].floats[0] : 0.0f;
                    const float glow = mat.defaults.size() > 4 ? mat.defaults[4].floats[0] : 0.0f;
                    // Glow replaces part of the lighting: at 0.9, a surface with only the ambient
                    // 0.38 is still lit at 0.938.
                    const float lit = glow + (1 - glow) * diffuse;
                    Rgba out{t.r * mat.diffuse.x * lit, t.g * mat.diffuse.y * lit, t.b * mat.diffuse.z * lit,
                             t.a * mat.diffuse.w};
                    out.r = out.r * (1 - refl) + env.r * refl + highlight;
                    out.g = out.g * (1 - refl) + env.g * refl + highlight;
                    out.b = out.b * (1 - refl) + env.b * refl + highlight;
                    Rgba& dst = colour[k];
                    if (item.deferred) {
                        // The highlight adds to the opacity, so glints stay visible on clear
                        // surfaces.
                        const float al = std::min(1.0f, out.a + highlight);
                        dst = {dst.r * (1 - al) + out.r * al, dst.g * (1 - al) + out.g * al, dst.b * (1 - al) + out.b * al, 1};
                        // Only fairly opaque pixels claim the depth, so deferred surfaces drawn
                        // later can still show behind fainter ones.
                        if (al > 0.6f) depth[k] = z;
                    } else {
                        dst = out;
                        depth[k] = z;
                    }
                }
            }
        }
    }
    Image image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4)};
    for (std::size_t k = 0; k < colour.size(); ++k) {
        // Reflection and highlight can push a channel above 1. Without the cap, 1.2 would become
        // 306 and wrap to 50 in a byte.
        image.rgba[k * 4 + 0] = static_cast<std::uint8_t>(std::lround(std::min(1.0f, colour[k].r) * 255));
        image.rgba[k * 4 + 1] = static_cast<std::uint8_t>(std::lround(std::min(1.0f, colour[k].g) * 255));
        image.rgba[k * 4 + 2] = static_cast<std::uint8_t>(std::lround(std::min(1.0f, colour[k].b) * 255));
        image.rgba[k * 4 + 3] = 255;
    }
    return image;
}

}  // namespace make_models
