/*
 * Checks how a SourceMesh, with its polygons and separate normal indices, becomes an indexed
 * triangle mesh, and what can then be computed from the result. The tests fill a source by hand or
 * take it from one of two cube makers and pass it to BuildMesh, which returns an empty optional
 * for inconsistent input. From a built mesh they go on to ComputeNormals, GenerateAdjacency or
 * IntersectMesh, or compare its vertices, indices and attribute table directly. Expected vertex
 * and face numbers are exact, so a change in the order in which BuildMesh splits vertices or
 * groups faces fails here.
 */
#include "models/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace models {
namespace {

using platform::Vector3;

void ExpectVector(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Cube of side 2 about the origin; position i has x, y, z from bits 0, 1, 2.
// Quads wind clockwise seen from outside, as front faces do in a left-handed world.
SourceMesh SharedCube() {
    SourceMesh s;
    // Position 5 is binary 101, so its x and z are 1 and its y is −1.
    for (int i = 0; i < 8; ++i) s.positions.push_back({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
    s.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
    return s;
}

// The same cube as exporters write it: four positions of its own per face.
SourceMesh SeparateFacesCube() {
    SourceMesh shared = SharedCube(), s;
    for (const auto& face : shared.faces) {
        std::vector<std::uint32_t> corners;
        for (std::uint32_t i : face) {
            // Taken before the push, the size is the index of the position about to be added; six
            // faces of four corners give 24 positions.
            corners.push_back(std::uint32_t(s.positions.size()));
            s.positions.push_back(shared.positions[i]);
        }
        s.faces.push_back(corners);
    }
    return s;
}

TEST(Mesh, ComputedNormalsOfACubeAreItsCornerDiagonals) {
    struct Case {
        const char* what;
        SourceMesh source;
    } cases[] = {{"shared corners", SharedCube()}, {"separate faces", SeparateFacesCube()}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<BuiltMesh> built = BuildMesh(c.source);
        ASSERT_TRUE(built);
        EXPECT_FALSE(built->mesh.bHasNormals);
        ComputeNormals(built->mesh);
        EXPECT_TRUE(built->mesh.bHasNormals);
        // By symmetry a corner's normal runs along its own position: (−1, −1, −1) gives about
        // −0.577 on each axis. In the shared cube corner 2 meets one, one and two triangles of its
        // three faces, so giving all triangles equal weight would tilt it. With separate faces the
        // result holds only if coincident positions are smoothed together.
        for (const MeshVertex& v : built->mesh.vertices)
            ExpectVector(v.normal, platform::Normalize(v.position));
    }
}

TEST(Mesh, ComputedNormalOfAFlatFaceFacesItsFrontSide) {
    SourceMesh s;
    // From position 0 the first triangle's edges are (0, 1, 0) and (1, 1, 0), and their cross
    // product is (0, 0, −1), towards the viewer.
    s.positions = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};  // clockwise seen from −z
    s.faces = {{0, 1, 2, 3}};
    std::optional<BuiltMesh> built = BuildMesh(s);
    ASSERT_TRUE(built);
    ComputeNormals(built->mesh);
    for (const MeshVertex& v : built->mesh.vertices) ExpectVector(v.normal, {0, 0, -1});
}

// A quad of two triangles sharing the edge 0–2; the table gives the normal index
// of each corner (the first triangle 0, 1, 2, the second 0, 2, 3).
TEST(Mesh, SplitsVerticesWhereCornersNeedDifferentNormals) {
    struct Case {
        const char* what;
        std::vector<Vector3> normals;
        std::vector<std::vector<std::uint32_t>> normalFaces;
        // The count depends on positions 0 and 2, which both triangles use. Different normals
        // there need two extra vertices, 4 + 2 = 6; equal values under different indices need
        // none, as normals are compared by value.
        std::size_t vertexCount;
    } cases[] = {
        {"one normal per position", {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}, {{0, 1, 2}, {0, 2, 3}}, 4},
        {"own normals on the second face", {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 0}, {1, 1, 1}}, 6},
        {"different indices, equal values", {{0, 0, -1}, {0, 0, -1}}, {{0, 0, 0}, {1, 1, 1}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceMesh s;
        s.positions = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
        s.texcoords = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        s.faces = {{0, 1, 2}, {0, 2, 3}};
        s.normals = c.normals;
        s.normalFaces = c.normalFaces;
        std::optional<BuiltMesh> built = BuildMesh(s);
        ASSERT_TRUE(built);
        const Mesh& mesh = built->mesh;
        ASSERT_EQ(mesh.vertices.size(), c.vertexCount);
        EXPECT_TRUE(mesh.bHasNormals);
        for (std::size_t f = 0; f < 2; ++f) {
            for (std::size_t k = 0; k < 3; ++k) {
                const MeshVertex& v = mesh.vertices[mesh.indices[3 * f + k]];
                std::uint32_t position = s.faces[f][k];
                ExpectVector(v.position, s.positions[position]);
                ExpectVector(v.normal, c.normals[c.normalFaces[f][k]]);
                EXPECT_EQ(v.texcoord.x, s.texcoords[position].x);
                EXPECT_EQ(v.texcoord.y, s.texcoords[position].y);
                // A split copy has a new vertex number, but both tables still lead back to the
                // position it came from.
                EXPECT_EQ(built->vertexOrigin[mesh.indices[3 * f + k]], position);
                EXPECT_EQ(mesh.pointReps[mesh.indices[3 * f + k]], position);
            }
        }
        // Split copies still meet their neighbours across the shared edge.
        std::vector<std::uint32_t> adjacency = GenerateAdjacency(mesh);
        // Three entries per face, with entry 3f + k for the edge from corner k to the next. The
        // shared edge is 2–0 in the first face, entry 2, and 0–2 in the second, entry 3; the other
        // four edges have no neighbour.
        EXPECT_EQ(adjacency, (std::vector<std::uint32_t>{NO_ADJACENT_FACE, NO_ADJACENT_FACE, 1,
                                                           0, NO_ADJACENT_FACE, NO_ADJACENT_FACE}));
    }
}

// One position carrying many normals: each distinct normal gets one vertex, made
// when a corner first needs it, so vertex numbers follow first use. Signed zeros
// are one normal; a NaN normal equals none, not even itself.
TEST(Mesh, ManyNormalsAtOnePositionGetOneVertexEachInOrderOfFirstUse) {
    struct Case {
        const char* what;
        std::vector<Vector3> normals;
        std::vector<std::uint32_t> firstCornerNormals;  // the other corners use normal 0
        std::vector<std::uint32_t> firstCornerVertices;
    };
    // Vertices 0–2 are the positions themselves, so new ones start at 3. Normal 1 makes vertex 3
    // and normal 2 makes 4; normal 3 differs from normal 0 only in the signs of its zeros and
    // reuses vertex 0; the NaN is used twice and makes both 5 and 6.
    Case small{"signed zeros and NaN",
               {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {-0.0f, -0.0f, 1}, {NAN, 0, 0}},
               {0, 1, 0, 2, 3, 1, 4, 4, 2, 0},
               {0, 3, 0, 4, 0, 3, 5, 6, 4, 0}};
    Case many{"a thousand normals in turn", {}, {}, {}};
    for (std::uint32_t n = 0; n < 1000; ++n) many.normals.push_back({float(n), 1, 0});
    // Every normal three times, in an order unlike theirs: face f uses the normal
    // that face f % 1000 first used, and finds the vertex made there.
    for (std::uint32_t f = 0; f < 3000; ++f) {
        std::uint32_t firstUse = f % 1000;
        // 7 and 1000 share no factor, so the first thousand faces reach all the normals once: face
        // 1 uses normal 7 and makes vertex 3, face 999 uses normal 993 and makes vertex 1001.
        many.firstCornerNormals.push_back((firstUse * 7) % 1000);
        many.firstCornerVertices.push_back(firstUse == 0 ? 0 : 2 + firstUse);
    }
    for (const Case& c : {small, many}) {
        SCOPED_TRACE(c.what);
        SourceMesh s;
        s.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
        s.texcoords = {{0.25f, 0.5f}, {0, 0}, {1, 0}};
        s.normals = c.normals;
        for (std::uint32_t n : c.firstCornerNormals) {
            s.faces.push_back({0, 1, 2});
            s.normalFaces.push_back({n, 0, 0});
        }
        std::optional<BuiltMesh> built = BuildMesh(s);
        ASSERT_TRUE(built);
        const Mesh& mesh = built->mesh;
        std::uint32_t expectedVertices =
            *std::max_element(c.firstCornerVertices.begin(), c.firstCornerVertices.end()) + 1;
        ASSERT_EQ(mesh.vertices.size(), expectedVertices);
        for (std::size_t f = 0; f < c.firstCornerVertices.size(); ++f) {
            ASSERT_EQ(mesh.indices[3 * f], c.firstCornerVertices[f]) << "face " << f;
            EXPECT_EQ(mesh.indices[3 * f + 1], 1u);
            EXPECT_EQ(mesh.indices[3 * f + 2], 2u);
        }
        // Vertices past the first three are copies of position 0 and must carry its texcoord too.
        for (std::uint32_t v = 3; v < mesh.vertices.size(); ++v) {
            EXPECT_EQ(built->vertexOrigin[v], 0u);
            EXPECT_EQ(mesh.pointReps[v], 0u);
            EXPECT_EQ(mesh.vertices[v].texcoord.x, 0.25f);
        }
    }
}

TEST(Mesh, FansPolygonsAndGroupsFacesByMaterialInFileOrder) {
    SourceMesh s;
    // The points lie on a parabola: no two coincide and no three are in line, so no triangle is
    // degenerate.
    for (int i = 0; i < 12; ++i) s.positions.push_back({float(i), float(i * i), 0});
    s.faces = {{0, 1, 2, 3, 4}, {5, 6, 7}, {8, 9, 10, 11}};
    s.faceMaterials = {1, 0, 1};
    s.materialCount = 3;
    std::optional<BuiltMesh> built = BuildMesh(s);
    ASSERT_TRUE(built);
    const Mesh& mesh = built->mesh;
    // Material 0 comes first although its face is second in the source. The five-corner polygon
    // then fans from its first corner into three triangles and the quad into two.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{5, 6, 7,  0, 1, 2,  0, 2, 3,  0, 3, 4,  8, 9, 10,  8, 10, 11}));
    EXPECT_EQ(mesh.faceAttributes, (std::vector<std::uint32_t>{0, 1, 1, 1, 1, 1}));
    ASSERT_EQ(mesh.attributeTable.size(), 3u);
    struct Expected {
        // vertexCount spans the lowest to the highest index, not just the vertices used: material
        // 1 uses 0–4 and 8–11, which gives 12. Material 2 has no faces but keeps an empty entry
        // that starts after the six triangles.
        std::uint32_t faceStart, faceCount, vertexStart, vertexCount;
    } expected[] = {{0, 1, 5, 3}, {1, 5, 0, 12}, {6, 0, 0, 0}};
    for (std::uint32_t a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        const AttributeRange& range = mesh.attributeTable[a];
        EXPECT_EQ(range.attribId, a);
        EXPECT_EQ(range.faceStart, expected[a].faceStart);
        EXPECT_EQ(range.faceCount, expected[a].faceCount);
        EXPECT_EQ(range.vertexStart, expected[a].vertexStart);
        EXPECT_EQ(range.vertexCount, expected[a].vertexCount);
    }
    EXPECT_FALSE(mesh.Needs32BitIndices());
}

TEST(Mesh, RefusesInconsistentSources) {
    struct Case {
        const char* what;
        // Several cases go just one past a limit: position 8 where 0–7 exist, normal 6 where 0–5
        // exist, material 2 where the count is 2.
        void (*spoil)(SourceMesh&);
    } cases[] = {
        {"index past the positions", [](SourceMesh& s) { s.faces[0][1] = 8; }},
        {"face of two corners", [](SourceMesh& s) { s.faces[0] = {0, 1}; }},
        {"texcoords not one per position", [](SourceMesh& s) { s.texcoords.resize(7); }},
        {"normal faces fewer than faces", [](SourceMesh& s) { s.normalFaces.pop_back(); }},
        {"normal face of another size", [](SourceMesh& s) { s.normalFaces[2] = {0, 0, 0}; }},
        {"normal index past the normals", [](SourceMesh& s) { s.normalFaces[3][0] = 6; }},
        {"material past the count", [](SourceMesh& s) { s.faceMaterials[5] = 2; }},
        {"materials not one per face", [](SourceMesh& s) { s.faceMaterials.pop_back(); }},
        {"duplication index past the positions", [](SourceMesh& s) { s.duplicationIndices[4] = 9; }},
    };
    for (const Case& c : cases) {
        SourceMesh s = SharedCube();
        s.texcoords.assign(8, {});
        s.normals = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
        for (std::uint32_t f = 0; f < 6; ++f) s.normalFaces.push_back({f, f, f, f});
        s.faceMaterials = {0, 1, 0, 1, 0, 1};
        s.materialCount = 2;
        s.duplicationIndices = {0, 1, 2, 3, 4, 5, 6, 7};
        // The source must build before it is spoilt, so that the refusal afterwards can be put
        // down to that one change.
        ASSERT_TRUE(BuildMesh(s)) << c.what;
        c.spoil(s);
        EXPECT_FALSE(BuildMesh(s)) << c.what;
    }
}

TEST(Mesh, RayHitsTheNearestFaceWithItsBarycentrics) {
    std::optional<BuiltMesh> built = BuildMesh(SharedCube());
    ASSERT_TRUE(built);
    const Mesh& cube = built->mesh;
    struct Case {
        const char* what;
        Vector3 origin, direction;
        bool bHit;
        // Measured in lengths of the direction vector: from z = −10 to the face at −1 is 9 steps
        // of (0, 0, 1) but 4.5 of (0, 0, 2).
        float distance;
        Vector3 point;  // where the hit lies, rebuilt from its face and barycentrics
    } cases[] = {
        {"front face from outside", {0.5f, 0.25f, -10}, {0, 0, 1}, true, 9, {0.5f, 0.25f, -1}},
        {"direction length scales distance", {0.5f, 0.25f, -10}, {0, 0, 2}, true, 4.5f, {0.5f, 0.25f, -1}},
        {"back of a face from inside", {0, 0, 0}, {0, 1, 0}, true, 1, {0, 1, 0}},
        {"slanted through an edge region", {-5, -0.5f, 0.5f}, {1, 0, 0}, true, 4, {-1, -0.5f, 0.5f}},
        {"pointing away", {0, 0, -10}, {0, 0, -1}, false, 0, {}},
        {"passing beside", {3, 0, -10}, {0, 0, 1}, false, 0, {}},
        {"parallel to faces", {0, 5, -1}, {1, 0, 0}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A ray that goes through the cube also meets its far side; in the first case that lies at
        // distance 11, and the nearer 9 must win.
        std::optional<MeshHit> hit = IntersectMesh(cube, c.origin, c.direction);
        ASSERT_EQ(hit.has_value(), c.bHit);
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, c.distance, 1e-5f);
        const Vector3& v0 = cube.vertices[cube.indices[3 * hit->faceIndex]].position;
        const Vector3& v1 = cube.vertices[cube.indices[3 * hit->faceIndex + 1]].position;
        const Vector3& v2 = cube.vertices[cube.indices[3 * hit->faceIndex + 2]].position;
        // u weighs the second corner and v the third, leaving 1 − u − v for the first. The first
        // case hits triangle 0, 3, 1 with u = 0.625 and v = 0.125, so x = −1 + 2 × 0.625 + 2 ×
        // 0.125 = 0.5.
        ExpectVector(v0 + hit->u * (v1 - v0) + hit->v * (v2 - v0), c.point);
        ExpectVector(c.origin + hit->distance * c.direction, c.point);
    }
}

}  // namespace
}  // namespace models
