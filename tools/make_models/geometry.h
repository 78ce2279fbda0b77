// Meshes of the product's models, built in the car's own space from smooth
// parametric surfaces, and the materials that give them their look.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/maths.h"

namespace make_models {

using platform::Matrix;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

// One default value of a material's effect instance.
struct EffectDefault {
    enum Kind { FLOATS, DWORD, STRING };
    std::string name;
    Kind kind = FLOATS;
    std::vector<float> floats;
    std::uint32_t dword = 0;
    std::string text;
};

struct Material {
    std::string name;
    Vector4 diffuse{1, 1, 1, 1};
    float power = 20;
    Vector3 specular{0.5f, 0.5f, 0.5f};
    Vector3 emissive{0, 0, 0};
    std::string texture;
    std::vector<EffectDefault> defaults;
};

struct Vertex {
    Vector3 position, normal;
    Vector2 uv;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::array<std::uint32_t, 3>> faces;
    std::vector<std::uint32_t> faceMaterials;
    std::vector<Material> materials;

    bool Empty() const { return faces.empty(); }
    // Index of the material in this mesh, adding it on first use.
    std::uint32_t MaterialIndex(const Material& material);
};

// How finely a model's surfaces are cut. The full model keeps every step; a coarser level
// keeps a share of each surface's steps, but not fewer than the least that keeps the
// surface's shape, so that its outline stays where the full one's is. A level drawn only
// where the whole model is a few dozen pixels across may keep fewer still on the parts
// that are then a pixel or two wide.
struct Detail {
    float share = 1;    // of each surface's steps
    bool tiny = false;  // drawn only where the model is a few dozen pixels across

    int Steps(int full, int least) const { return Steps(full, least, least); }
    int Steps(int full, int least, int tinyLeast) const;
};

// A surface point and its texture coordinate for the parameters (u, v) in [0, 1].
// A zero normal leaves the normal to be worked out from the faces.
struct SurfacePoint {
    Vector3 position;
    Vector2 uv;
    Vector3 normal{0, 0, 0};
};
using SurfaceFunction = std::function<SurfacePoint(float u, float v)>;

// A (nu × nv)-quad patch of a parametric surface, added with smooth normals (points
// that coincide share one normal, so seams and poles shade without creases). The
// faces are turned so that they face away from `inside` on the whole (clockwise
// seen from the front, as the renderer expects).
void AddSurface(Mesh& mesh, const Material& material, int nu, int nv, const SurfaceFunction& f,
                Vector3 inside);
// The same patch facing towards `inside` (inner walls, linings).
void AddSurfaceInward(Mesh& mesh, const Material& material, int nu, int nv, const SurfaceFunction& f,
                      Vector3 inside);

// Superellipse point for angle a: exponent 2 is a circle, larger values squarer.
Vector2 Superellipse(float a, float exponent);

// Normal of a parametric position function by central differences, for surfaces
// cut into several patches that must still shade as one.
Vector3 SurfaceNormal(const std::function<Vector3(float u, float v)>& f, float u, float v);

// A closed plank lofted along v: each section is a superellipse of the given chord
// and thickness about its centre; the ends close bluntly. The first and last of the
// nv rows are the end caps, so a straight plank needs only a few rows.
struct PlankSection {
    Vector3 centre, chordDir, thickDir;
    float chord, thickness;
};
void AddPlank(Mesh& mesh, const Material& material, int nu, int nv,
              const std::function<PlankSection(float v)>& section, float exponent = 2.2f);

// A disc-like blob lying on a surface: radius r across, depth d along the normal n.
void AddStud(Mesh& mesh, const Material& material, Vector3 c, Vector3 n, float r, float d, float e = 2.4f,
             int nu = 12, int nv = 6);

// Ready-made solids (all with smooth normals).
// Ellipsoid-like blob with radii r about centre c, squareness e (2 = ellipsoid).
void AddBlob(Mesh& mesh, const Material& material, Vector3 c, Vector3 r, float e, int nu, int nv);
// Surface of revolution about the axis through `base` along `axis`: profile points
// (radius, height) from one end to the other, closed where the radius is 0.
void AddLathe(Mesh& mesh, const Material& material, Vector3 base, Vector3 axis,
              const std::vector<Vector2>& profile, int segments, Vector3 inside);
// Closed ring (torus-like) about an axis: the tube's cross-section, a rounded loop of
// `sides` points, revolved in `segments` steps.
void AddRing(Mesh& mesh, const Material& material, Vector3 base, Vector3 axis, float radius,
             float tubeRadius, float tubeHeight, int segments, int sides = 8);
// Round tube of radius r swept along a polyline, with domed ends.
void AddTube(Mesh& mesh, const Material& material, const std::vector<Vector3>& path, float r,
             int segments = 6);
// Flat-ish rounded box, centre c, half sizes h, squareness e, nu steps round and nv
// from bottom to top.
void AddRoundedBox(Mesh& mesh, const Material& material, Vector3 c, Vector3 h, float e = 6, int nu = 12,
                   int nv = 6);

// Every vertex and normal moved by the matrix m (rigid or uniformly scaled).
Mesh Transformed(const Mesh& mesh, const Matrix& m);
// Appends b's geometry and materials to a.
void Append(Mesh& a, const Mesh& b);

// Bounds of the vertices.
struct Bounds {
    Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
};
Bounds MeshBounds(const Mesh& mesh);

float Clamp01(float x);
float Smooth(float e0, float e1, float x);

}  // namespace make_models
