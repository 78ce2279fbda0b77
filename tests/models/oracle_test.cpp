// Compares the loader with the Open Asset Import Library on public .x files that
// other tools wrote. That library is only an oracle here. It changes the data in
// ways the comparison has to undo or step around:
// - it converts to a right-handed world; aiProcess_ConvertToLeftHanded turns
//   positions, winding and texture v back to the file's own convention;
// - it splits every mesh into one mesh per material, in material order, which is
//   exactly one of our subsets each;
// - it gives every face corner a vertex of its own, so its unjoined meshes line up
//   corner by corner with our triangles, and after aiProcess_JoinIdenticalVertices
//   its vertex count is the number of distinct vertices of a subset (within a
//   rounding tolerance: one exporter wrote texture coordinates that differ by 1e-6);
// - it names an added root "$dummy_root" where we gather frames under an unnamed one;
// - it has no normals where the file has none, while ours are computed.
// All sample files hold triangles only, so no triangulation differs.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "models/mesh_hierarchy.h"
#include "test_support.h"

namespace models {
namespace {

using testing::DataFile;

struct OurSubset {
    const Mesh* mesh;
    const AttributeRange* range;
};

struct OurFrame {
    std::string name;
    std::vector<OurSubset> subsets;  // non-empty subsets of its containers, in order
};

std::vector<OurFrame> OurFrames(ModelFrame* root) {
    std::vector<OurFrame> frames;
    WalkFrames(root, [&](ModelFrame& frame) {
        OurFrame& out = frames.emplace_back();
        out.name = frame.Name;
        for (ModelMeshContainer* c = frame.pMeshContainer; c; c = c->pNextMeshContainer)
            for (const AttributeRange& range : c->MeshData.attributeTable)
                if (range.faceCount > 0) out.subsets.push_back({&c->MeshData, &range});
    });
    return frames;
}

// The oracle's nodes in our walk order: a node, its later siblings' subtrees, then its children.
void WalkNodes(const aiNode* const* siblings, unsigned count, std::vector<const aiNode*>& out) {
    std::vector<std::pair<const aiNode* const*, unsigned>> pending{{siblings, count}};
    while (!pending.empty()) {
        auto [list, n] = pending.back();
        pending.pop_back();
        if (n == 0) continue;
        out.push_back(list[0]);
        if (list[0]->mNumChildren) pending.emplace_back(list[0]->mChildren, list[0]->mNumChildren);
        pending.emplace_back(list + 1, n - 1);
    }
}

std::string OracleName(const aiNode* node) {
    std::string name = node->mName.C_Str();
    return name.rfind("$dummy", 0) == 0 ? "" : name;
}

bool Near(float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b)); }

// Vertices of a subset that differ by more than rounding noise; the oracle joins
// vertices within a small tolerance in the same way.
std::size_t DistinctVertices(const OurSubset& s) {
    std::vector<const MeshVertex*> kept;
    auto close = [](const MeshVertex& a, const MeshVertex& b) {
        const float* x = &a.position.x;
        const float* y = &b.position.x;
        for (int i = 0; i < 8; ++i)
            if (std::fabs(x[i] - y[i]) > 1e-5f) return false;
        return true;
    };
    std::set<std::uint32_t> used(s.mesh->indices.begin() + 3 * s.range->faceStart,
                                 s.mesh->indices.begin() + 3 * (s.range->faceStart + s.range->faceCount));
    for (std::uint32_t index : used) {
        const MeshVertex& v = s.mesh->vertices[index];
        bool bSeen = false;
        for (const MeshVertex* k : kept) bSeen = bSeen || close(*k, v);
        if (!bSeen) kept.push_back(&v);
    }
    return kept.size();
}

// Corner by corner: position, and normal and texture coordinate where the oracle has them.
void ExpectSameCorners(const OurSubset& ours, const aiMesh& theirs) {
    ASSERT_EQ(ours.range->faceCount, theirs.mNumFaces);
    int mismatches = 0;
    for (unsigned f = 0; f < theirs.mNumFaces && mismatches < 5; ++f) {
        ASSERT_EQ(theirs.mFaces[f].mNumIndices, 3u);
        for (unsigned k = 0; k < 3; ++k) {
            const MeshVertex& v = ours.mesh->vertices[ours.mesh->indices[3 * (ours.range->faceStart + f) + k]];
            unsigned i = theirs.mFaces[f].mIndices[k];
            const aiVector3D& p = theirs.mVertices[i];
            bool same = Near(v.position.x, p.x) && Near(v.position.y, p.y) && Near(v.position.z, p.z);
            if (theirs.mNormals) {
                const aiVector3D& n = theirs.mNormals[i];
                same = same && Near(v.normal.x, n.x) && Near(v.normal.y, n.y) && Near(v.normal.z, n.z);
            }
            if (theirs.mTextureCoords[0]) {
                const aiVector3D& t = theirs.mTextureCoords[0][i];
                same = same && Near(v.texcoord.x, t.x) && Near(v.texcoord.y, t.y);
            }
            if (!same) ++mismatches;
            EXPECT_TRUE(same) << "face " << f << " corner " << k;
        }
    }
}

class OracleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OracleTest, FramesFacesAndVerticesAgree) {
    std::string path = DataFile(GetParam()).string();
    CHierarchyAllocator allocator;
    ModelFrame* root = nullptr;
    ASSERT_EQ(LoadMeshHierarchyFromX(path, allocator, &root, nullptr), platform::Result::Ok);
    std::vector<OurFrame> ours = OurFrames(root);

    Assimp::Importer corners, joined;
    const aiScene* perCorner = corners.ReadFile(path, aiProcess_ConvertToLeftHanded | aiProcess_Triangulate);
    const aiScene* distinct = joined.ReadFile(
        path, aiProcess_ConvertToLeftHanded | aiProcess_Triangulate | aiProcess_JoinIdenticalVertices);
    ASSERT_NE(perCorner, nullptr) << corners.GetErrorString();
    ASSERT_NE(distinct, nullptr) << joined.GetErrorString();
    std::vector<const aiNode*> nodes;
    const aiNode* top = perCorner->mRootNode;
    WalkNodes(&top, 1, nodes);

    std::vector<std::string> ourNames, theirNames;
    for (const OurFrame& f : ours) ourNames.push_back(f.name);
    for (const aiNode* n : nodes) theirNames.push_back(OracleName(n));
    ASSERT_EQ(ourNames, theirNames);

    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE("frame " + ours[i].name);
        ASSERT_EQ(ours[i].subsets.size(), nodes[i]->mNumMeshes);
        for (unsigned m = 0; m < nodes[i]->mNumMeshes; ++m) {
            unsigned meshIndex = nodes[i]->mMeshes[m];
            ExpectSameCorners(ours[i].subsets[m], *perCorner->mMeshes[meshIndex]);
            EXPECT_EQ(DistinctVertices(ours[i].subsets[m]), distinct->mMeshes[meshIndex]->mNumVertices);
        }
    }
    FrameDestroy(root, allocator);
}

INSTANTIATE_TEST_SUITE_P(PublicFiles, OracleTest,
                         ::testing::Values("test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x",
                                           "fromtruespace_bin32.x", "kwxport_test_cubewithvcolors.x", "test.x",
                                           "BCN_Epileptic.X", "Testwuson.X", "anim_test.x"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace models
