/*
 * Builds indexed triangle meshes from polygon data and answers questions about them: neighbouring
 * faces, smooth normals and ray hits. BuildMesh checks the source, splits vertices whose corners
 * disagree on the normal, cuts polygons into triangles, sorts these by material and records in
 * pointReps which vertices share a point. GenerateAdjacency and ComputeNormals work through
 * pointReps, so vertices split at a seam still count as one point there. The functions after
 * BuildMesh check no indices and rely on a mesh that is consistent in this way.
 */
#include "models/mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

namespace models {
namespace {

using platform::Cross;
using platform::Dot;
using platform::Vector3;

// Compares exactly, without a tolerance: -0 equals +0, and a NaN equals nothing, not even itself.
bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// BuildMesh indexes without further checks, so every index and array length it relies on is tested
// here. Optional arrays may be empty, but otherwise must match the positions or faces one to one.
bool ValidSource(const SourceMesh& s) {
    std::size_t nPositions = s.positions.size();
    if (!s.texcoords.empty() && s.texcoords.size() != nPositions) return false;
    if (!s.duplicationIndices.empty() && s.duplicationIndices.size() != nPositions) return false;
    for (std::uint32_t d : s.duplicationIndices)
        if (d >= nPositions) return false;
    if (!s.faceMaterials.empty() && s.faceMaterials.size() != s.faces.size()) return false;
    // A source without materials still has one subset, so its face materials can only be 0.
    std::uint32_t subsets = std::max<std::uint32_t>(s.materialCount, 1);
    for (std::uint32_t m : s.faceMaterials)
        if (m >= subsets) return false;
    bool bNormals = !s.normalFaces.empty();
    if (bNormals && s.normalFaces.size() != s.faces.size()) return false;
    for (std::size_t f = 0; f < s.faces.size(); ++f) {
        const std::vector<std::uint32_t>& face = s.faces[f];
        // Fewer than three corners make no triangle.
        if (face.size() < 3) return false;
        for (std::uint32_t i : face)
            if (i >= nPositions) return false;
        if (!bNormals) continue;
        // Normals are given per corner, so both index lists of a face must have the same length.
        if (s.normalFaces[f].size() != face.size()) return false;
        for (std::uint32_t n : s.normalFaces[f])
            if (n >= s.normals.size()) return false;
    }
    return true;
}

// Source position standing for each position: the exporter's duplication indices,
// or else the first position at exactly the same place.
std::vector<std::uint32_t> SourcePointReps(const SourceMesh& s) {
    // Taken as they stand: an index that points to another duplicate is not followed further.
    if (!s.duplicationIndices.empty()) return s.duplicationIndices;
    struct Key {
        float x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Key& k) const {
            std::hash<float> h;
            return h(k.x) * 73856093u ^ h(k.y) * 19349663u ^ h(k.z) * 83492791u;
        }
    };
    std::unordered_map<Key, std::uint32_t, Hash> first;
    first.reserve(s.positions.size());
    std::vector<std::uint32_t> reps(s.positions.size());
    for (std::uint32_t i = 0; i < s.positions.size(); ++i) {
        const Vector3& p = s.positions[i];
        // try_emplace keeps an entry that is already there, so the lowest index wins: with
        // positions 0 and 5 at one place, reps[5] is 0. A position with a NaN equals no other and
        // stands for itself.
        reps[i] = first.try_emplace(Key{p.x, p.y, p.z}, i).first->second;
    }
    return reps;
}

// Gives each corner a vertex whose normal is the corner's normal, splitting off a
// copy of the position's vertex when its normal is already a different one. The
// copies are found by hashing (position, normal): the texture coordinates belong
// to the position, so the pair names the vertex. Normals compare as values, so
// signed zeros match and a NaN matches nothing: a corner with a NaN normal always
// gets a copy of its own.
class VertexSplitter {
public:
    // The vertices and their origins must be filled in before this, because m_bAssigned gets one
    // flag for each vertex present now. Copies added later need no flag, as Corner is called with
    // source positions only.
    VertexSplitter(BuiltMesh& out, const SourceMesh& s)
        : m_out(out), m_normals(s.normals), m_bAssigned(out.mesh.vertices.size(), false) {}

    // Returns the vertex to use for this corner. In a mesh of 10 positions, corners at position 4
    // with the normals A, B, B get 4, then the new vertex 10, then 10 again, found through the
    // table.
    std::uint32_t Corner(std::uint32_t position, std::uint32_t normalIndex) {
        const Vector3& normal = m_normals[normalIndex];
        std::vector<MeshVertex>& vertices = m_out.mesh.vertices;
        if (!m_bAssigned[position]) {
            m_bAssigned[position] = true;
            vertices[position].normal = normal;
            return position;
        }
        if (SameVector(vertices[position].normal, normal)) return position;
        bool bComparable = !std::isnan(normal.x) && !std::isnan(normal.y) && !std::isnan(normal.z);
        std::size_t slot = 0;
        if (bComparable) {
            // Stops at a matching copy or at the first empty slot, which is where a new copy then
            // belongs. There is always an empty slot, because the table is kept at most half full.
            for (slot = Hash(position, normal) & Mask(); m_slots[slot] != EMPTY; slot = (slot + 1) & Mask()) {
                std::uint32_t v = m_slots[slot];
                if (m_out.vertexOrigin[v] == position && SameVector(vertices[v].normal, normal)) return v;
            }
        }
        std::uint32_t split = std::uint32_t(vertices.size());
        // Copied by value first, since push_back may move the array. Apart from the normal, the
        // copy keeps everything of the position's vertex.
        MeshVertex copy = vertices[position];
        copy.normal = normal;
        vertices.push_back(copy);
        // Must grow in step with the vertices, as lookups and Grow read the origin by vertex
        // number.
        m_out.vertexOrigin.push_back(position);
        if (bComparable) {
            m_slots[slot] = split;
            // The slot found above has to be filled before the table is rebuilt. With 64 slots the
            // 33rd copy makes it grow, as 66 is more than 64.
            if (2 * ++m_nCopies > m_slots.size()) Grow();
        }
        return split;
    }

private:
    static constexpr std::uint32_t EMPTY = 0xFFFFFFFFu;

    // Works as a bit mask only while the size is a power of two: it starts at 64 and doubles.
    std::size_t Mask() const { return m_slots.size() - 1; }

    // Adding zero turns -0 into +0, so that equal normals hash alike.
    static std::size_t Hash(std::uint32_t position, const Vector3& n) {
        std::uint64_t h = position;
        for (float f : {n.x + 0.0f, n.y + 0.0f, n.z + 0.0f})
            h = (h ^ std::bit_cast<std::uint32_t>(f)) * 0x100000001B3ull;
        // The mask keeps only the low bits, so higher bits are folded into them.
        return std::size_t(h ^ (h >> 29));
    }

    // Open addressing at most half full: a probe meets few other copies.
    void Grow() {
        std::vector<std::uint32_t> old = std::move(m_slots);
        m_slots.assign(old.size() * 2, EMPTY);
        for (std::uint32_t v : old) {
            if (v == EMPTY) continue;
            // The slot depends on the table size, so each copy is hashed anew. The entries are all
            // different, and an empty slot is all that needs to be looked for.
            std::size_t slot = Hash(m_out.vertexOrigin[v], m_out.mesh.vertices[v].normal) & Mask();
            while (m_slots[slot] != EMPTY) slot = (slot + 1) & Mask();
            m_slots[slot] = v;
        }
    }

    // Both references must outlive the splitter; Corner changes the mesh behind the first one.
    BuiltMesh& m_out;
    const std::vector<Vector3>& m_normals;
    std::vector<bool> m_bAssigned;
    std::vector<std::uint32_t> m_slots = std::vector<std::uint32_t>(64, EMPTY);  // split-off copies
    std::size_t m_nCopies = 0;
};

// A counting sort that makes each material's triangles one contiguous run and keeps their order
// within it. Each attribute must be below subsets.
void GroupFacesByMaterial(Mesh& mesh, std::uint32_t subsets) {
    std::uint32_t faceCount = mesh.FaceCount();
    std::vector<std::uint32_t> start(subsets + 1, 0);
    // Counting one place further on makes the sums below come out as start positions. Attributes
    // {1, 0, 1} with two subsets count to {0, 1, 2} and sum to {0, 1, 3}: subset 0 is face 0,
    // subset 1 is faces 1 and 2.
    for (std::uint32_t a : mesh.faceAttributes) ++start[a + 1];
    for (std::uint32_t i = 0; i < subsets; ++i) start[i + 1] += start[i];
    std::vector<std::uint32_t> indices(mesh.indices.size());
    std::vector<std::uint32_t> attributes(faceCount);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        std::uint32_t a = mesh.faceAttributes[f];
        // next advances while start stays intact, because the table below still needs it.
        std::uint32_t to = next[a]++;
        attributes[to] = a;
        std::copy_n(mesh.indices.begin() + 3 * f, 3, indices.begin() + 3 * to);
    }
    mesh.indices = std::move(indices);
    mesh.faceAttributes = std::move(attributes);

    mesh.attributeTable.assign(subsets, {});
    for (std::uint32_t a = 0; a < subsets; ++a) {
        AttributeRange& range = mesh.attributeTable[a];
        range.attribId = a;
        range.faceStart = start[a];
        range.faceCount = start[a + 1] - start[a];
        // An empty subset keeps its place in the table, but has no smallest or largest index to
        // dereference.
        if (range.faceCount == 0) continue;
        auto first = mesh.indices.begin() + 3 * range.faceStart;
        auto [lo, hi] = std::minmax_element(first, first + 3 * range.faceCount);
        range.vertexStart = *lo;
        // The span from the lowest to the highest vertex used; vertices in between may belong to
        // other subsets. Indices 4, 9 and 6 give start 4 and count 6.
        range.vertexCount = *hi - *lo + 1;
    }
}

}  // namespace

// Gives nothing for an inconsistent source. Vertex i starts as position i and split copies follow
// after them, so the first vertices keep the source's numbering.
std::optional<BuiltMesh> BuildMesh(const SourceMesh& s) {
    if (!ValidSource(s)) return std::nullopt;
    BuiltMesh out;
    Mesh& mesh = out.mesh;
    mesh.bHasNormals = !s.normalFaces.empty();
    mesh.bHasTexcoords = !s.texcoords.empty();
    mesh.vertices.resize(s.positions.size());
    out.vertexOrigin.resize(s.positions.size());
    for (std::uint32_t i = 0; i < s.positions.size(); ++i) {
        mesh.vertices[i].position = s.positions[i];
        if (mesh.bHasTexcoords) mesh.vertices[i].texcoord = s.texcoords[i];
        out.vertexOrigin[i] = i;
    }

    VertexSplitter splitter(out, s);
    std::vector<std::uint32_t> corners;
    for (std::size_t f = 0; f < s.faces.size(); ++f) {
        const std::vector<std::uint32_t>& face = s.faces[f];
        corners.resize(face.size());
        // Corners are resolved before the polygon is cut, so a corner shared by several of its
        // triangles is looked up once.
        for (std::size_t k = 0; k < face.size(); ++k)
            corners[k] = mesh.bHasNormals ? splitter.Corner(face[k], s.normalFaces[f][k]) : face[k];
        std::uint32_t material = s.faceMaterials.empty() ? 0 : s.faceMaterials[f];
        // Fans out from the first corner: five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4). A
        // polygon of n corners gives n - 2 triangles, all with its material.
        for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
            mesh.indices.insert(mesh.indices.end(), {corners[0], corners[k], corners[k + 1]});
            mesh.faceAttributes.push_back(material);
        }
    }
    // From here on triangle numbers follow the materials, not the order of the source faces.
    GroupFacesByMaterial(mesh, std::max<std::uint32_t>(s.materialCount, 1));

    std::vector<std::uint32_t> sourceReps = SourcePointReps(s);
    mesh.pointReps.resize(mesh.vertices.size());
    // A copy takes the point of the position it was split from, so both sides of a seam meet again
    // in pointReps.
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) mesh.pointReps[v] = sourceReps[out.vertexOrigin[v]];
    return out;
}

// For each triangle edge, gives a face across it, or NO_ADJACENT_FACE at a border. Edges are
// listed under a key of their two points and sorted, which brings the faces that share one
// together.
std::vector<std::uint32_t> GenerateAdjacency(const Mesh& mesh) {
    std::uint32_t faceCount = mesh.FaceCount();
    struct Edge {
        std::uint64_t key;
        std::uint32_t faceEdge;  // face * 3 + edge
    };
    std::vector<Edge> edges;
    edges.reserve(mesh.indices.size());
    for (std::uint32_t i = 0; i < mesh.indices.size(); ++i) {
        // The edge runs to the triangle's next corner, and the last corner wraps to the first:
        // index 5 goes to 3.
        std::uint32_t next = i % 3 == 2 ? i - 2 : i + 1;
        std::uint32_t a = mesh.pointReps[mesh.indices[i]];
        std::uint32_t b = mesh.pointReps[mesh.indices[next]];
        if (a == b) continue;  // a degenerate edge borders nothing
        // The smaller point goes into the high half, so the edges 7 to 3 and 3 to 7 get the same
        // key.
        edges.push_back({std::uint64_t(std::min(a, b)) << 32 | std::max(a, b), i});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        // The second criterion fixes the order among equal keys, which std::sort alone leaves
        // open, and with it the neighbour chosen below.
        return x.key != y.key ? x.key < y.key : x.faceEdge < y.faceEdge;
    });
    std::vector<std::uint32_t> adjacency(std::size_t(faceCount) * 3, NO_ADJACENT_FACE);
    for (std::size_t begin = 0; begin < edges.size();) {
        std::size_t end = begin;
        while (end < edges.size() && edges[end].key == edges[begin].key) ++end;
        // Where more than two faces share an edge, each takes the lowest other one: faces 2, 5 and
        // 9 get 5, 2 and 2. The relation is then not mutual.
        for (std::size_t i = begin; i < end; ++i) {
            std::uint32_t face = edges[i].faceEdge / 3;
            for (std::size_t j = begin; j < end; ++j) {
                std::uint32_t other = edges[j].faceEdge / 3;
                if (other != face) {
                    adjacency[edges[i].faceEdge] = other;
                    break;
                }
            }
        }
        begin = end;
    }
    return adjacency;
}

void ComputeNormals(Mesh& mesh) {
    // Each face counts with its angle at the corner, so a surface's normals do not
    // depend on how its polygons were cut into triangles.
    std::vector<Vector3> sums(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        Vector3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = mesh.vertices[mesh.indices[i + k]].position;
        // Normalized so that a triangle's area has no influence; only the angle weighs it.
        Vector3 n = platform::Normalize(Cross(p[1] - p[0], p[2] - p[0]));
        for (int k = 0; k < 3; ++k) {
            Vector3 a = platform::Normalize(p[(k + 1) % 3] - p[k]);
            Vector3 b = platform::Normalize(p[(k + 2) % 3] - p[k]);
            // Rounding can push the product just past 1, where acos would give a NaN. At a
            // square's corner the diagonal cut gives 45 + 45 degrees, the same weight as one uncut
            // 90.
            float angle = std::acos(std::clamp(Dot(a, b), -1.0f, 1.0f));
            sums[mesh.pointReps[mesh.indices[i + k]]] += n * angle;
        }
    }
    // All vertices of one point get the same normal. This smooths over hard edges, while the split
    // vertices themselves remain.
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v)
        mesh.vertices[v].normal = platform::Normalize(sums[mesh.pointReps[v]]);
    mesh.bHasNormals = true;
}

// Tests every face and keeps the nearest hit. A hit is v0 + u * e1 + v * e2, and its distance
// counts in lengths of direction, so it is a true distance only for a unit vector.
std::optional<MeshHit> IntersectMesh(const Mesh& mesh, const Vector3& origin, const Vector3& direction) {
    std::optional<MeshHit> nearest;
    for (std::uint32_t f = 0; f < mesh.FaceCount(); ++f) {
        const Vector3& v0 = mesh.vertices[mesh.indices[3 * f]].position;
        Vector3 e1 = mesh.vertices[mesh.indices[3 * f + 1]].position - v0;
        Vector3 e2 = mesh.vertices[mesh.indices[3 * f + 2]].position - v0;
        Vector3 p = Cross(direction, e2);
        float det = Dot(e1, p);
        // Only zero is excluded, not a sign, so faces are hit from either side.
        if (det == 0) continue;  // ray parallel to the face, or a degenerate face
        float inv = 1.0f / det;
        Vector3 s = origin - v0;
        float u = Dot(s, p) * inv;
        if (u < 0 || u > 1) continue;
        Vector3 q = Cross(s, e1);
        float v = Dot(direction, q) * inv;
        // Together with the test of u this keeps the point inside the triangle. With v0 at the
        // origin, e1 = (1, 0, 0) and e2 = (0, 1, 0), a ray from (0.25, 0.25, -2) along (0, 0, 1)
        // gives u = v = 0.25 and t = 2.
        if (v < 0 || u + v > 1) continue;
        float t = Dot(e2, q) * inv;
        // Drops hits behind the origin. At equal distance the face with the lower number stays.
        if (t < 0 || (nearest && t >= nearest->distance)) continue;
        nearest = MeshHit{f, u, v, t};
    }
    return nearest;
}

}  // namespace models
