/*
 * Builds triangle meshes from parametric surfaces. Each shape function supplies a formula over u
 * and v in 0..1, and the solids all end in AddPatch, which samples the formula on a grid, picks
 * the winding and settles the normals. Shapes are appended to the mesh the caller passes in, so
 * several calls build up one mesh whose faces refer to vertices and materials by index. Shapes
 * easier to describe about the origin are built in a mesh of their own, then moved by Transformed
 * and merged by Append.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace make_models {

using namespace platform;

namespace {

constexpr float PI = 3.14159265358979f;

// Key that makes coinciding points of one patch share their normal.
std::tuple<long, long, long> PositionKey(Vector3 p) {
    // Rounds to steps of 1/2000 unit, so 1.2346 becomes 2469. Points closer than that usually
    // share a key, which hides the rounding noise between the two sides of a seam.
    auto q = [](float v) { return std::lround(v * 2000.0f); };
    return {q(p.x), q(p.y), q(p.z)};
}

// Unit vectors perpendicular to the axis, for building circles about it.
void AxisFrame(Vector3 axis, Vector3& a, Vector3& b) {
    axis = Normalize(axis);
    // An axis near y would make the cross product with y vanish, so x takes over as helper there.
    Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    a = Normalize(Cross(helper, axis));
    b = Cross(axis, a);
}

// Samples f at (nu + 1) by (nv + 1) points and appends two triangles per cell. The inside point is
// only a reference for choosing the winding; with outward false, the faces are turned towards it
// instead. Both nu and nv must be at least 1, since they are divisors.
void AddPatch(Mesh& mesh, const Material& material, int nu, int nv, const SurfaceFunction& f,
              Vector3 inside, bool outward) {
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
    const std::uint32_t matIndex = mesh.MaterialIndex(material);
    for (int j = 0; j <= nv; ++j) {
        for (int i = 0; i <= nu; ++i) {
            SurfacePoint s = f(static_cast<float>(i) / nu, static_cast<float>(j) / nv);
            mesh.vertices.push_back({s.position, s.normal, s.uv});
        }
    }
    auto at = [&](int i, int j) { return first + static_cast<std::uint32_t>(j * (nu + 1) + i); };
    std::vector<std::array<std::uint32_t, 3>> faces;
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    // Decide the winding once for the whole patch, so that concave parts of an
    // otherwise outward-facing surface keep a consistent orientation.
    double facing = 0;
    // Each cross product is twice the triangle's area long, so large triangles weigh more in the
    // vote than small ones.
    for (const auto& t : faces) {
        Vector3 a = mesh.vertices[t[0]].position, b = mesh.vertices[t[1]].position, c = mesh.vertices[t[2]].position;
        Vector3 n = Cross(b - a, c - a);
        facing += Dot(n, (a + b + c) * (1.0f / 3.0f) - inside);
    }
    const bool flip = (facing < 0) == outward;
    bool given = true;
    // Supplied normals count only if every vertex of the patch has a nonzero one; a single zero
    // normal makes the whole patch fall back to normals computed from its faces.
    for (std::uint32_t k = first; k < mesh.vertices.size(); ++k) given = given && LengthSq(mesh.vertices[k].normal) > 0;
    std::map<std::tuple<long, long, long>, Vector3> normalSums;
    double agreement = 0;
    for (auto& t : faces) {
        if (flip) std::swap(t[1], t[2]);
        Vector3 a = mesh.vertices[t[0]].position, b = mesh.vertices[t[1]].position, c = mesh.vertices[t[2]].position;
        Vector3 n = Cross(b - a, c - a);
        // Cells at a pole, where a row shrinks to a point, yield triangles without area. They are
        // dropped, but their vertices stay, so the indices of the others remain valid.
        if (LengthSq(n) < 1e-14f) continue;
        for (std::uint32_t k : t) normalSums[PositionKey(mesh.vertices[k].position)] += n;
        if (given) agreement += Dot(n, mesh.vertices[t[0]].normal);
        mesh.faces.push_back(t);
        mesh.faceMaterials.push_back(matIndex);
    }
    if (given) {
        // Supplied normals may point to either side, so one sign for the whole patch brings them
        // into line with the winding chosen above.
        const float sign = agreement < 0 ? -1.0f : 1.0f;
        for (std::uint32_t k = first; k < mesh.vertices.size(); ++k) {
            mesh.vertices[k].normal = Normalize(mesh.vertices[k].normal) * sign;
        }
        return;
    }
    for (std::uint32_t k = first; k < mesh.vertices.size(); ++k) {
        // Looking up by position rather than index gives the first and last column of a closed
        // surface the same normal, though they are separate vertices with different uv. A vertex
        // with no remaining face at its position gets the up vector.
        Vector3 sum = normalSums[PositionKey(mesh.vertices[k].position)];
        mesh.vertices[k].normal = LengthSq(sum) > 0 ? Normalize(sum) : Vector3{0, 1, 0};
    }
}

}  // namespace

// Scales a step count by share, raises it to the minimum, then caps it at full, so the cap wins.
// With share 0.25 and least 8, full 24 gives 6, raised to 8, while full 6 gives 2, raised to 8 and
// cut back to 6.
int Detail::Steps(int full, int least, int tinyLeast) const {
    const int kept = static_cast<int>(std::lround(static_cast<float>(full) * share));
    return std::min(full, std::max(tiny ? tinyLeast : least, kept));
}

// Materials are matched by name alone: a second material with a known name reuses the first one's
// entry, and its other properties are ignored.
std::uint32_t Mesh::MaterialIndex(const Material& material) {
    for (std::uint32_t i = 0; i < materials.size(); ++i) {
        if (materials[i].name == material.name) return i;
    }
    materials.push_back(material);
    return static_cast<std::uint32_t>(materials.size() - 1);
}

void AddSurface(Mesh& mesh, const Material& material, int nu, int nv, const SurfaceFunction& f,
                Vector3 inside) {
    AddPatch(mesh, material, nu, nv, f, inside, true);
}

void AddSurfaceInward(Mesh& mesh, const Material& material, int nu, int nv, const SurfaceFunction& f,
                      Vector3 inside) {
    AddPatch(mesh, material, nu, nv, f, inside, false);
}

// Exponent 2 gives a circle and larger ones approach a square: at 45 degrees, exponent 4 gives
// about (0.84, 0.84) instead of (0.71, 0.71). The power is taken of the absolute value and the
// sign restored afterwards, because a negative base with a fractional power gives NaN.
Vector2 Superellipse(float a, float exponent) {
    const float c = std::cos(a), s = std::sin(a);
    const float p = 2.0f / exponent;
    return {std::copysign(std::pow(std::fabs(c), p), c), std::copysign(std::pow(std::fabs(s), p), s)};
}

// Here r holds the half extents, u runs round the y axis and v from the bottom pole to the top
// one. The exponent e shapes both the ring and the meridian, from an ellipsoid at 2 towards a box.
void AddBlob(Mesh& mesh, const Material& material, Vector3 c, Vector3 r, float e, int nu, int nv) {
    AddSurface(mesh, material, nu, nv, [&](float u, float v) {
        Vector2 ring = Superellipse(u * 2 * PI, e);
        Vector2 meridian = Superellipse((v - 0.5f) * PI, e);
        Vector3 p{c.x + r.x * ring.x * meridian.x, c.y + r.y * meridian.y, c.z + r.z * ring.y * meridian.x};
        return SurfacePoint{p, {u, v}};
    }, c);
}

// Each profile point holds a radius in x and a height along the axis in y. At least two points are
// needed, and the caller picks the inside point because base may not lie within the shape.
void AddLathe(Mesh& mesh, const Material& material, Vector3 base, Vector3 axis,
              const std::vector<Vector2>& profile, int segments, Vector3 inside) {
    Vector3 a, b;
    AxisFrame(axis, a, b);
    const Vector3 n = Normalize(axis);
    const int rows = static_cast<int>(profile.size()) - 1;
    AddSurface(mesh, material, segments, rows, [&](float u, float v) {
        // There is one grid row per profile point, so rounding recovers the exact index: with 5
        // points, v = 0.5 gives k = 2.
        const int k = std::lround(v * rows);
        const float angle = u * 2 * PI;
        Vector2 pr = profile[k];
        Vector3 p = base + n * pr.y + (a * std::cos(angle) + b * std::sin(angle)) * pr.x;
        return SurfacePoint{p, {u, v}};
    }, inside);
}

Vector3 SurfaceNormal(const std::function<Vector3(float u, float v)>& f, float u, float v) {
    const float e = 1e-3f;
    // At a pole the u difference vanishes and leaves no normal, so nearby v values are tried. Both
    // signs are needed because the clamp holds a shift past either end at that end. The result's
    // sign depends on the direction of u and v, which AddPatch corrects.
    for (float shift : {0.0f, 0.01f, -0.01f, 0.03f, -0.03f}) {
        const float vv = std::min(1.0f, std::max(0.0f, v + shift));
        Vector3 du = f(std::min(1.0f, u + e), vv) - f(std::max(0.0f, u - e), vv);
        Vector3 dv = f(u, std::min(1.0f, vv + e)) - f(u, std::max(0.0f, vv - e));
        Vector3 n = Cross(du, dv);
        if (LengthSq(n) > 1e-16f) return Normalize(n);
    }
    return {0, 1, 0};
}

void AddPlank(Mesh& mesh, const Material& material, int nu, int nv,
              const std::function<PlankSection(float v)>& section, float exponent) {
    // The rows nearest the ends stay close to them, so that the caps are blunt
    // however few rows the body of the plank has.
    const float cap = 0.03f;
    // Maps evenly spaced rows to positions along the plank. With nv = 6 the rows fall at 0, 0.03,
    // 0.265, 0.5, 0.735, 0.97 and 1. Below three rows the even spacing stays, as a single row
    // would otherwise end at 0.03 instead of 1.
    auto along = [=](float w) {
        if (nv < 3) return w;
        const float k = w * nv;
        if (k <= 1) return cap * k;
        if (k >= nv - 1) return 1 - cap * (nv - k);
        return cap + (1 - 2 * cap) * (k - 1) / (nv - 2);
    };
    auto position = [&](float u, float v) {
        PlankSection s = section(v);
        // Blunt ends: full size over most of the length, closing within the last few percent.
        const float t = 2 * v - 1;
        // Scale of the cross-section: 0 at the very ends, about 0.93 at v = 0.03 and practically 1
        // further in. The max keeps rounding from passing a negative base to pow.
        const float end = std::pow(std::max(0.0f, 1 - std::pow(std::fabs(t), 10.0f)), 0.1f);
        Vector2 q = Superellipse(u * 2 * PI, exponent);
        return s.centre + s.chordDir * (0.5f * s.chord * q.x * end) + s.thickDir * (0.5f * s.thickness * q.y * end);
    };
    PlankSection middle = section(0.5f);
    AddSurface(mesh, material, nu, nv, [&](float u, float w) {
        const float v = along(w);
        return SurfacePoint{position(u, v), {u, v}};
    }, middle.centre);
}

// Builds the blob with its short axis d along y, then turns y onto n. Transformed keeps the face
// order, so a mirroring matrix would leave the faces inside out.
void AddStud(Mesh& mesh, const Material& material, Vector3 c, Vector3 n, float r, float d, float e, int nu,
             int nv) {
    n = Normalize(n);
    Vector3 a, b;
    AxisFrame(n, a, b);
    b = Cross(a, n);  // rows a, n, b must form a rotation, not a mirror
    Mesh stud;
    AddBlob(stud, material, {0, 0, 0}, {r, d, r}, e, nu, nv);
    Matrix m;
    m.m[0][0] = a.x; m.m[0][1] = a.y; m.m[0][2] = a.z;
    m.m[1][0] = n.x; m.m[1][1] = n.y; m.m[1][2] = n.z;
    m.m[2][0] = b.x; m.m[2][1] = b.y; m.m[2][2] = b.z;
    m.m[3][0] = c.x; m.m[3][1] = c.y; m.m[3][2] = c.z;
    Append(mesh, Transformed(stud, m));
}

void AddRing(Mesh& mesh, const Material& material, Vector3 base, Vector3 axis, float radius,
             float tubeRadius, float tubeHeight, int segments, int sides) {
    Vector3 a, b;
    AxisFrame(axis, a, b);
    const Vector3 n = Normalize(axis);
    auto position = [=](float u, float v) {
        const float angle = u * 2 * PI;
        Vector3 dir = a * std::cos(angle) + b * std::sin(angle);
        Vector2 q = Superellipse(v * 2 * PI, 2.6f);
        return base + dir * (radius + q.x * tubeRadius) + n * (q.y * tubeHeight);
    };
    // Outward faces of the tube point away from the axis on the larger outer half,
    // so the whole patch is turned by comparing with the ring's centre.
    AddSurface(mesh, material, segments, sides, [&](float u, float v) {
        // SurfaceNormal never returns zero, so AddPatch keeps these normals and adjusts only their
        // sign.
        return SurfacePoint{position(u, v), {u, v}, SurfaceNormal(position, u, v)};
    }, base);
}

// Each path segment becomes an open cylinder of its own, so normals are not smoothed across
// joints. The path must not be empty, because both end caps read from it.
void AddTube(Mesh& mesh, const Material& material, const std::vector<Vector3>& path, float r, int segments) {
    const int count = static_cast<int>(path.size());
    for (int k = 0; k + 1 < count; ++k) {
        Vector3 p0 = path[k], p1 = path[k + 1];
        Vector3 d = p1 - p0;
        // Repeated points have no direction to build a circle about.
        if (LengthSq(d) < 1e-10f) continue;
        Vector3 a, b;
        AxisFrame(d, a, b);
        AddSurface(mesh, material, segments, 1, [&](float u, float v) {
            const float angle = u * 2 * PI;
            Vector3 p = p0 + d * v + (a * std::cos(angle) + b * std::sin(angle)) * r;
            // The texture's v advances by point index, not by length: with 4 points the last piece
            // covers 2/3 to 1.
            return SurfacePoint{p, {u, (k + v) / (count - 1)}};
        }, p0 + d * 0.5f);
    }
    // Round caps at the ends; the joints of a finely sampled path need none.
    const int capRows = std::max(2, segments / 2);
    AddBlob(mesh, material, path.front(), {r, r, r}, 2, segments, capRows);
    AddBlob(mesh, material, path.back(), {r, r, r}, 2, segments, capRows);
}

void AddRoundedBox(Mesh& mesh, const Material& material, Vector3 c, Vector3 h, float e, int nu, int nv) {
    AddBlob(mesh, material, c, h, e, nu, nv);
}

// Normals go through the same matrix as positions, without the translation. This suits rotations
// and uniform scales; an uneven scale would tilt them off the surface.
Mesh Transformed(const Mesh& mesh, const Matrix& m) {
    Mesh out = mesh;
    for (Vertex& v : out.vertices) {
        v.position = TransformCoord(v.position, m);
        v.normal = Normalize(TransformNormal(v.normal, m));
    }
    return out;
}

// Shifts b's vertex indices past those already in a and looks its materials up again by name,
// since the same material can have a different index in each mesh.
void Append(Mesh& a, const Mesh& b) {
    const std::uint32_t offset = static_cast<std::uint32_t>(a.vertices.size());
    a.vertices.insert(a.vertices.end(), b.vertices.begin(), b.vertices.end());
    for (std::size_t f = 0; f < b.faces.size(); ++f) {
        const auto& t = b.faces[f];
        a.faces.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
        a.faceMaterials.push_back(a.MaterialIndex(b.materials[b.faceMaterials[f]]));
    }
}

// For a mesh without vertices this returns a default-constructed Bounds.
Bounds MeshBounds(const Mesh& mesh) {
    Bounds bounds;
    for (const Vertex& v : mesh.vertices) {
        bounds.lo = {std::min(bounds.lo.x, v.position.x), std::min(bounds.lo.y, v.position.y),
                     std::min(bounds.lo.z, v.position.z)};
        bounds.hi = {std::max(bounds.hi.x, v.position.x), std::max(bounds.hi.y, v.position.y),
                     std::max(bounds.hi.z, v.position.z)};
    }
    return bounds;
}

float Clamp01(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

// Eases from 0 at e0 to 1 at e1 with zero slope at both ends; a quarter of the way gives about
// 0.156. The edges must differ, and e0 above e1 gives a falling ramp.
float Smooth(float e0, float e1, float x) {
    const float s = Clamp01((x - e0) / (e1 - e0));
    return s * s * (3 - 2 * s);
}

}  // namespace make_models
