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
// Animation keys: it gives one channel per animation, in file order, with the
// rotation, scale and position keys apart; it reads a rotation (w, x, y, z) as the
// quaternion (w, -x, -y, -z) made unit length, and splits a matrix key into the three.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "models/mesh_hierarchy.h"
#include "growth_files.h"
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

struct OracleKey {
    double time;
    std::vector<float> values;  // none for what the oracle decomposes out of a matrix
};

// Ours in the oracle's form: the keys of one kind, rotation (0), scale (1) or
// position (2), with a matrix key's translation row as its position.
std::vector<OracleKey> OurKeys(const AnimationRecord& animation, std::uint32_t kind) {
    std::vector<OracleKey> out;
    for (const AnimationKeyRecord& record : animation.keys) {
        bool bMatrix = ValuesPerKey(record.keyType) == 16;
        if (record.keyType != kind && !bMatrix) continue;
        for (std::size_t k = 0; k < record.times.size(); ++k) {
            std::span<const float> v = KeyValues(record, k);
            OracleKey& key = out.emplace_back(OracleKey{double(record.times[k]), {}});
            if (!bMatrix) key.values.assign(v.begin(), v.end());
            else if (kind == 2) key.values.assign(v.begin() + 12, v.begin() + 15);
        }
    }
    return out;
}

// Ours as the file has it, not necessarily of unit length; the oracle's is the
// conjugate made unit length, or that negated, which is the same rotation. The
// oracle goes through a rotation matrix, which moves a quaternion a little off unit
// length (0.707 for the root of a half) by about 1e-4.
bool SameRotation(const std::vector<float>& ours, const aiQuaternion& theirs) {
    float length = std::sqrt(ours[0] * ours[0] + ours[1] * ours[1] + ours[2] * ours[2] + ours[3] * ours[3]);
    if (!(length > 0)) return false;
    const float conjugate[4] = {ours[0] / length, -ours[1] / length, -ours[2] / length, -ours[3] / length};
    const float oracle[4] = {theirs.w, theirs.x, theirs.y, theirs.z};
    bool bSame = true, bNegated = true;
    for (int i = 0; i < 4; ++i) {
        bSame = bSame && std::fabs(conjugate[i] - oracle[i]) <= 1e-3f;
        bNegated = bNegated && std::fabs(conjugate[i] + oracle[i]) <= 1e-3f;
    }
    return bSame || bNegated;
}

bool SameVector(const std::vector<float>& ours, const aiVector3D& theirs) {
    return Near(ours[0], theirs.x) && Near(ours[1], theirs.y) && Near(ours[2], theirs.z);
}

template <class Key, class Same>
void ExpectSameKeys(const std::vector<OracleKey>& ours, const Key* theirs, unsigned count, Same same) {
    ASSERT_EQ(ours.size(), count);
    for (unsigned k = 0; k < count; ++k) {
        EXPECT_EQ(ours[k].time, theirs[k].mTime) << "key " << k;
        if (!ours[k].values.empty()) {
            EXPECT_TRUE(same(ours[k].values, theirs[k].mValue)) << "key " << k;
        }
    }
}

TEST(OracleAnimation, KeysAgree) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"anim_test.x", testing::ReadBytes(DataFile("anim_test.x"))},
        {"BCN_Epileptic.X", testing::ReadBytes(DataFile("BCN_Epileptic.X"))},
        {"Testwuson.X", testing::ReadBytes(DataFile("Testwuson.X"))},
        {"matrix keys", testing::ReadBytes(std::filesystem::path(ZEPHRA_SOURCE_DIR) /
                                           "tests/models/fuzz_seeds/skinned_animated.x")},
        {"binary keys", testing::AnimationKeysFile(6000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHierarchyAllocator allocator;
        ModelFrame* root = nullptr;
        std::unique_ptr<AnimationController> ours;
        ASSERT_EQ(LoadMeshHierarchyFromXInMemory(c.bytes, allocator, &root, &ours), platform::Result::Ok);
        FrameDestroy(root, allocator);
        Assimp::Importer importer;
        const aiScene* theirs =
            importer.ReadFileFromMemory(c.bytes.data(), c.bytes.size(), aiProcess_ConvertToLeftHanded, "x");
        ASSERT_NE(theirs, nullptr) << importer.GetErrorString();
        ASSERT_NE(ours, nullptr);
        ASSERT_EQ(ours->sets.size(), theirs->mNumAnimations);
        for (unsigned s = 0; s < theirs->mNumAnimations; ++s) {
            const aiAnimation& set = *theirs->mAnimations[s];
            EXPECT_EQ(ours->sets[s].name, set.mName.C_Str());
            ASSERT_EQ(ours->sets[s].animations.size(), set.mNumChannels);
            for (unsigned a = 0; a < set.mNumChannels; ++a) {
                const AnimationRecord& animation = ours->sets[s].animations[a];
                const aiNodeAnim& channel = *set.mChannels[a];
                SCOPED_TRACE("animation of " + animation.frameName);
                EXPECT_EQ(animation.frameName, channel.mNodeName.C_Str());
                ExpectSameKeys(OurKeys(animation, 0), channel.mRotationKeys, channel.mNumRotationKeys, SameRotation);
                ExpectSameKeys(OurKeys(animation, 1), channel.mScalingKeys, channel.mNumScalingKeys, SameVector);
                ExpectSameKeys(OurKeys(animation, 2), channel.mPositionKeys, channel.mNumPositionKeys, SameVector);
            }
        }
    }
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
