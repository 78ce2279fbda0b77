// Triangle meshes in the one vertex layout the renderer uploads: 32-byte
// position-normal-texcoord vertices, three indices per face, faces grouped by
// material so that each material's subset is one contiguous index range.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/maths.h"

namespace models {

struct MeshVertex {
    platform::Vector3 position;
    platform::Vector3 normal;
    platform::Vector2 texcoord;
};
static_assert(sizeof(MeshVertex) == 32, "the renderer's vertex stream is 32 bytes");

// One subset: the faces of one material.
struct AttributeRange {
    std::uint32_t attribId = 0;
    std::uint32_t faceStart = 0;
    std::uint32_t faceCount = 0;
    std::uint32_t vertexStart = 0;  // smallest vertex index the subset uses
    std::uint32_t vertexCount = 0;  // span of vertex indices the subset uses
};

inline constexpr std::uint32_t NO_ADJACENT_FACE = 0xFFFFFFFFu;

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;          // three per face
    std::vector<std::uint32_t> faceAttributes;   // material of each face
    std::vector<AttributeRange> attributeTable;  // entry i is material i
    // For each vertex, the first vertex at the same point of the surface; vertices
    // split for their normals or duplicated by the exporter share one.
    std::vector<std::uint32_t> pointReps;
    bool bHasNormals = false;    // the source gave normals (else they are zero until computed)
    bool bHasTexcoords = false;  // the source gave texture coordinates (else zero)

    std::uint32_t FaceCount() const { return std::uint32_t(indices.size() / 3); }
    // 16-bit indices suffice when every vertex number fits in them.
    bool Needs32BitIndices() const { return vertices.size() > 0xFFFFu; }
};

// Polygonal mesh as a file stores it: positions with per-vertex texture
// coordinates, and optionally normals with their own polygon indices.
struct SourceMesh {
    std::vector<platform::Vector3> positions;
    std::vector<std::vector<std::uint32_t>> faces;  // polygons of at least three corners
    std::vector<platform::Vector2> texcoords;       // empty or one per position
    std::vector<platform::Vector3> normals;
    std::vector<std::vector<std::uint32_t>> normalFaces;  // empty or one per face, same sizes
    std::vector<std::uint32_t> faceMaterials;             // empty (all 0) or one per face
    std::vector<std::uint32_t> duplicationIndices;        // empty or one per position
    std::uint32_t materialCount = 0;
};

// Where each vertex of a built mesh came from, so that per-position data (skin
// weights) can follow the vertices that were split off.
struct BuiltMesh {
    Mesh mesh;
    std::vector<std::uint32_t> vertexOrigin;  // source position of each vertex
};

// Splits vertices where a corner's normal differs from the one its position
// already carries, fans polygons into triangles and groups the faces by material
// (stable, so faces keep file order within a material). Empty result when an
// index is out of range or the normal faces do not match the faces.
std::optional<BuiltMesh> BuildMesh(const SourceMesh& source);

// Three entries per face: the face across each edge (corners k, k+1), or
// NO_ADJACENT_FACE. Edges are matched through the point representatives.
std::vector<std::uint32_t> GenerateAdjacency(const Mesh& mesh);

// Vertex normals as the normalised, angle-weighted sum of the normals of the faces
// around each point (vertices of one point share through pointReps), for a mesh
// whose source had none. Front faces wind clockwise in the left-handed world.
void ComputeNormals(Mesh& mesh);

struct MeshHit {
    std::uint32_t faceIndex = 0;
    float u = 0, v = 0;   // hit = v0 + u (v1 − v0) + v (v2 − v0)
    float distance = 0;   // along the ray, in units of the direction's length
};

// Nearest face hit by the ray (either side of a face counts), if any.
std::optional<MeshHit> IntersectMesh(const Mesh& mesh, const platform::Vector3& origin,
                                     const platform::Vector3& direction);

}  // namespace models
