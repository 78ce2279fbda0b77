/*
 * Loads small .x models through CModel::Load and checks the result: the frame hierarchy, the
 * number tables, the special frames, the matrices, the mesh containers, the skinning copies and
 * the animation record. Most tests write a text body into a temporary folder and load it from
 * there; a few use sample data files. The loads share process-wide state: the next model index,
 * the count of named frames, the path matrix pointer, the allocator hooks and the working folder.
 * The fixture therefore resets or restores these around each test. Models take their index at
 * construction, so the order in which a test declares them decides their roles.
 */
#include "models/model.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shared/camera.h"
#include "test_support.h"

namespace models {
namespace {

using testing::DataFile;
using testing::TempFolder;

// Write puts this in front of the body, so the fixtures begin at their first object.
constexpr const char* HEADER = "xof 0303txt 0032\n";

// Under P the children A, B, C; A holds A1 and an unnamed frame with A3 below it.
constexpr const char* WALK_FIXTURE = R"(
Frame P {
  Frame A { Frame A1 { } Frame { Frame A3 { } } }
  Frame B { Frame B1 { } }
  Frame C { Frame C1 { Frame C11 { } } }
}
)";

// The rows are sixteen comma-separated numbers, row after row, with the translation in the last
// row: "1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1" moves by (1, 0, 0).
std::string Matrix(const char* rows) { return std::string("FrameTransformMatrix { ") + rows + ";; }"; }

// The text has to begin with exactly "Mesh ", because one test skips those five characters to give
// the same mesh a name. Seen from negative z the corners run clockwise, which is what the computed
// normal of (0, 0, -1) rests on.
constexpr const char* TRIANGLE = "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }";

std::vector<std::string> Names(const std::array<ModelFrame*, MAX_NAMED_FRAMES>& table, int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i < to; ++i) names.push_back(table[i] ? table[i]->Name : "<none>");
    return names;
}

// The tolerance is absolute, which suits the small numbers used here; a failure prints the row and
// column.
void ExpectMatrix(const platform::Matrix& actual, const platform::Matrix& expected) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
}

// Googletest builds a new fixture object per test, but the globals outlive it, hence the explicit
// reset and restore.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to happen before the test body constructs a model, since the index is taken by
        // the constructor and not by Load.
        g_nNextModelIndex = 0;
        g_nNamedFrameCount = 0;
        g_pPathMatrix = nullptr;
        m_previousFolder = std::filesystem::current_path();
    }
    void TearDown() override {
        // The hooks capture locals of the test body by reference. Left in place, they would refer
        // to dead variables when the next test loads a mesh.
        g_HierarchyAllocator.m_fnBindContainer = nullptr;
        g_HierarchyAllocator.m_fnReleaseContainer = nullptr;
        // Runs before m_temp is destroyed, as members go after TearDown, so the process is not
        // left standing inside that folder.
        std::filesystem::current_path(m_previousFolder);
    }
    // The name may hold a subfolder, as in "sub/model.x". The returned path can go straight to
    // Load.
    std::filesystem::path Write(const std::string& name, const std::string& body) {
        return m_temp.Write(name, HEADER + body);
    }

    TempFolder m_temp;
    std::filesystem::path m_previousFolder;
};

// After visiting a frame, the walk takes the whole chain of later siblings with their subtrees,
// and then the frame's own children. From A it goes to B, from B to C, then down C1 and C11; back
// at B it takes B1, and back at A it takes A1, the unnamed frame and A3.
TEST_F(ModelTest, WalkVisitsSiblingSubtreesBeforeChildrenAndNumbersNamedFramesOnly) {
    CModel model;
    ASSERT_EQ(model.Load(Write("walk.x", WALK_FIXTURE)), platform::Result::Ok);
    std::vector<std::string> walked;
    WalkFrames(model.m_pRoot, [&](ModelFrame& frame) { walked.push_back(frame.Name); });
    EXPECT_EQ(walked, (std::vector<std::string>{"P", "A", "B", "C", "C1", "C11", "B1", "A1", "", "A3"}));
    // Ten frames are walked but the unnamed one takes no number, so A3 follows A1 directly and has
    // number 8.
    EXPECT_EQ(g_nNamedFrameCount, 9);
    EXPECT_EQ(Names(model.m_apNamedFrames, 0, 10),
              (std::vector<std::string>{"P", "A", "B", "C", "C1", "C11", "B1", "A1", "A3", "<none>"}));
}

// The count is global while the table belongs to a model. The car takes 0 to 8, and the second
// file continues with Q as 9 and R as 10 in its own table. A number therefore identifies one frame
// across the models, and a model's table is empty at the numbers of the others.
TEST_F(ModelTest, NumberingContinuesAcrossModelsInLoadOrder) {
    CModel car, path;
    // Both indices are checked before any load, which pins them to construction order.
    EXPECT_EQ(car.m_nIndex, 0);
    EXPECT_EQ(path.m_nIndex, 1);
    ASSERT_EQ(car.Load(Write("car.x", WALK_FIXTURE)), platform::Result::Ok);
    ASSERT_EQ(path.Load(Write("path.x", "Frame Q { Frame { } Frame R { } }")), platform::Result::Ok);
    EXPECT_EQ(g_nNamedFrameCount, 11);
    EXPECT_EQ(Names(path.m_apNamedFrames, 8, 12), (std::vector<std::string>{"<none>", "Q", "R", "<none>"}));
    EXPECT_EQ(Names(car.m_apNamedFrames, 8, 10), (std::vector<std::string>{"A3", "<none>"}));
}

// A full table is not an error: the load succeeds and the surplus frames stay in the hierarchy
// without a number. The frames here are siblings under an unnamed root that takes no number, so
// frame Fi gets number i, and the last slot holding F119 means the table has 120 places.
TEST_F(ModelTest, NamesBeyondTheTableGetNoNumber) {
    std::string frames;
    for (int i = 0; i < MAX_NAMED_FRAMES + 5; ++i) frames += "Frame F" + std::to_string(i) + " { } ";
    CModel model;
    ASSERT_EQ(model.Load(Write("many.x", frames)), platform::Result::Ok);
    EXPECT_EQ(g_nNamedFrameCount, MAX_NAMED_FRAMES);
    EXPECT_EQ(model.m_apNamedFrames[MAX_NAMED_FRAMES - 1]->Name, "F119");
}

// A lone top-level frame with no loose mesh beside it becomes the root itself. Otherwise an
// unnamed root is added, which takes the frames as children and the loose meshes as its own
// containers. In the last case the mesh is named at top level and referenced inside A; it counts
// as A's mesh and not as a loose one, so no root is added.
TEST_F(ModelTest, TopLevelFramesAndLooseMeshesGatherUnderAnUnnamedRoot) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> walk;
        // Length of the container chain on the root frame alone, not on the whole hierarchy.
        int rootMeshes;
    } cases[] = {
        {"one frame is the root", "Frame A { Frame B { } }", {"A", "B"}, 0},
        {"two frames", "Frame A { } Frame B { }", {"", "A", "B"}, 0},
        {"a loose mesh", std::string("Frame A { } ") + TRIANGLE, {"", "A"}, 1},
        {"a mesh alone", std::string(TRIANGLE) + TRIANGLE, {""}, 2},
        {"a referenced mesh stays where it is used",
         std::string("Mesh Tri ") + (TRIANGLE + 5) + " Frame A { { Tri } }", {"A"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CModel model;
        ASSERT_EQ(model.Load(Write("gather.x", c.body)), platform::Result::Ok);
        std::vector<std::string> walked;
        WalkFrames(model.m_pRoot, [&](ModelFrame& frame) { walked.push_back(frame.Name); });
        EXPECT_EQ(walked, c.walk);
        int meshes = 0;
        for (ModelMeshContainer* m = model.m_pRoot->pMeshContainer; m; m = m->pNextMeshContainer) ++meshes;
        EXPECT_EQ(meshes, c.rootMeshes);
    }
}

// Three kinds of record are covered: the tail lights keep the named frame itself, a deferred slot
// keeps the first child of the named frame, and the path keeps the address of the frame's matrix.
// LF_DECAL occurs twice, first beside GROUP and then below it. The walk reaches GROUP's children
// after GROUP's later siblings, so the deeper one comes second and replaces the first.
TEST_F(ModelTest, RecordsSpecialFramesAndTheLastOfARepeatedName) {
    std::string body = "Frame CAR {"
                       " Frame TAIL_LIGHTS { Frame TL_MESH { } }"
                       " Frame WINDOW_FRONT { Frame WF_FIRST { } Frame WF_SECOND { } }"
                       " Frame LF_DECAL { Frame OLD_DECAL { } }"
                       " Frame GROUP { Frame LF_DECAL { Frame NEW_DECAL { } } }"
                       " Frame POMLY_PATH { }"
                       " Frame RF_DECAL { }"
                       "}";
    CModel model;
    ASSERT_EQ(model.Load(Write("special.x", body)), platform::Result::Ok);
    ASSERT_NE(model.m_pTailLights, nullptr);
    EXPECT_EQ(model.m_pTailLights->Name, "TAIL_LIGHTS");
    ASSERT_NE(model.m_apDeferred[0], nullptr);
    EXPECT_EQ(model.m_apDeferred[0]->Name, "WF_FIRST");  // the first child
    ASSERT_NE(model.m_apDeferred[5], nullptr);
    EXPECT_EQ(model.m_apDeferred[5]->Name, "NEW_DECAL");  // the deeper one is walked later
    // RF_DECAL is in the file but has no child, so it leaves no entry either.
    for (int k : {1, 2, 3, 4, 6}) EXPECT_EQ(model.m_apDeferred[k], nullptr) << k;
    ASSERT_NE(g_pPathMatrix, nullptr);
    ModelFrame* path = nullptr;
    WalkFrames(model.m_pRoot, [&](ModelFrame& frame) { if (frame.Name == "POMLY_PATH") path = &frame; });
    // The pointer goes into the frame and not to a copy, so a change to the frame's matrix is seen
    // through it. It is valid as long as the hierarchy lives.
    EXPECT_EQ(g_pPathMatrix, &path->TransformationMatrix);
}

// The path matrix points into whichever model holds the frame: destroying another model
// leaves it, destroying that one forgets it.
TEST_F(ModelTest, DestroyingTheModelThatHoldsThePathForgetsThePathMatrix) {
    CModel path, other;
    ASSERT_EQ(path.Load(Write("path.x", "Frame ROUTE { Frame POMLY_PATH { } }")), platform::Result::Ok);
    ASSERT_EQ(other.Load(Write("other.x", "Frame CAR { }")), platform::Result::Ok);
    // Taken before either model is destroyed, so the next check compares the address and not
    // merely that something is set.
    platform::Matrix* const held = g_pPathMatrix;
    ASSERT_NE(held, nullptr);
    other.Destroy();
    EXPECT_EQ(g_pPathMatrix, held);
    path.Destroy();
    EXPECT_EQ(g_pPathMatrix, nullptr);
}

// Vectors are rows, so a combined matrix is the local matrix times the parent's combined one. For
// C the x translation is 1 × 2 + 10 = 12; the reverse order would give 10 × 2 + 1 = 21. Numbers
// with a scale between two moves make the two orders differ.
TEST_F(ModelTest, CombinedMatricesApplyTheLocalMatrixBeforeItsAncestors) {
    // Root scales by 2, the child moves by (1, 0, 0), the grandchild by (0, 1, 0).
    std::string body = "Frame R { " + Matrix("2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1") +
                       " Frame C { " + Matrix("1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1") +
                       " Frame G { " + Matrix("1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1") + " } }"
                       " Frame D { " + Matrix("1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,3,1") + " } }";
    CModel path;  // index 0 is the car, whose load already updates the matrices
    CModel model;
    ASSERT_EQ(model.Load(Write("matrices.x", body)), platform::Result::Ok);
    platform::Matrix parent = platform::MatrixTranslation(10, 0, 0);
    UpdateCombinedMatrices(model.m_pRoot, &parent);
    // The translation sits in the last row of the matrix. Frames are looked up by number, which
    // works from 0 because no other model has been loaded in this test.
    auto translation = [&](int number) {
        const platform::Matrix& m = model.m_apNamedFrames[number]->CombinedMatrix;
        return platform::Vector3{m.m[3][0], m.m[3][1], m.m[3][2]};
    };
    // Walk order R, C, D, G gives the numbers.
    EXPECT_EQ(model.m_apNamedFrames[3]->Name, "G");
    EXPECT_NEAR(translation(1).x, 12, 1e-5f);  // C: (1, 0, 0) scaled by 2, then moved by 10
    EXPECT_NEAR(translation(3).y, 2, 1e-5f);   // G: (1, 1, 0) × 2 + (10, 0, 0)
    EXPECT_NEAR(translation(3).x, 12, 1e-5f);
    EXPECT_NEAR(translation(2).z, 6, 1e-5f);   // D: a sibling of C under the same parent
    // A null parent counts as the identity. The earlier translation by 10 must be gone, so an
    // update replaces the combined matrices and does not build on their old values.
    UpdateCombinedMatrices(model.m_pRoot, nullptr);
    ExpectMatrix(model.m_pRoot->CombinedMatrix, model.m_pRoot->TransformationMatrix);
}

// The same file is loaded in three roles. The matrix is a quarter turn about y with a translation
// of (4, 5, 6), so that losing the rotation, losing the translation or multiplying in the wrong
// order each shows up.
TEST_F(ModelTest, RootStepDependsOnTheModelNumber) {
    std::string body = "Frame R { " + Matrix("0,0,1,0, 0,1,0,0, -1,0,0,0, 4,5,6,1") + " Frame C { } }";
    platform::Matrix file{{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {4, 5, 6, 1}}};
    // The order of declaration gives the indices 0, 1 and 2, and with them the root step each load
    // performs.
    CModel car, path, logo;
    ASSERT_EQ(car.Load(Write("car.x", body)), platform::Result::Ok);
    ASSERT_EQ(path.Load(Write("path.x", body)), platform::Result::Ok);
    ASSERT_EQ(logo.Load(Write("logo.x", body)), platform::Result::Ok);

    platform::Matrix carBase = file;
    // The car's base keeps the rotation of the file and drops its translation.
    carBase.m[3][0] = carBase.m[3][1] = carBase.m[3][2] = 0;
    ExpectMatrix(car.m_mBaseRoot, carBase);
    // C has no matrix in the file, so it acts as the identity and its combined matrix equals that
    // of the root. It is filled in although the test never calls UpdateCombinedMatrices, so the
    // car's load has done it.
    ExpectMatrix(car.m_pRoot->pFrameFirstChild->CombinedMatrix, file * g_mWorld);

    ExpectMatrix(path.m_mBaseRoot, platform::MatrixIdentity());
    ExpectMatrix(path.m_pRoot->TransformationMatrix, file);

    platform::Matrix scaling = platform::MatrixScaling(3, 3, 3);
    ExpectMatrix(logo.m_mBaseRoot, scaling);
    // The scaling stands on the left and so applies before the file's matrix: the rotation rows
    // are tripled while the translation stays (4, 5, 6). The other order would move it to (12, 15,
    // 18).
    ExpectMatrix(logo.m_pRoot->TransformationMatrix, scaling * file);
    ExpectMatrix(logo.m_pRoot->RestMatrix, file);  // the rest pose is taken before scaling
}

TEST_F(ModelTest, AFolderInThePathIsTheWorkingFolderDuringTheLoadOnly) {
    // current_path reports a path with symbolic links resolved, so the base needs the same form or
    // equal folders would compare as different.
    std::filesystem::path base = std::filesystem::canonical(m_temp.Path());
    Write("sub/model.x", std::string("Frame A { ") + TRIANGLE + " }");
    Write("bare.x", std::string("Frame A { ") + TRIANGLE + " }");
    std::filesystem::current_path(base);
    std::filesystem::path seen;
    // The bind hook runs in the middle of the load, which makes it the place to observe the
    // working folder. Both files hold a mesh so that the hook is reached.
    g_HierarchyAllocator.m_fnBindContainer = [&](ModelMeshContainer&) {
        seen = std::filesystem::current_path();
        return platform::Result::Ok;
    };
    struct Case {
        const char* path;
        std::filesystem::path expected;
    } cases[] = {{"sub/model.x", base / "sub"}, {"bare.x", base}, {"./sub/model.x", base / "sub"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Without this, a load that never called the hook would pass on the folder seen in the
        // previous case.
        seen.clear();
        CModel model;
        ASSERT_EQ(model.Load(c.path), platform::Result::Ok);
        EXPECT_EQ(seen, c.expected);
        // The next case opens a relative path, so it too depends on the folder being put back.
        EXPECT_EQ(std::filesystem::current_path(), base);
    }
    // The folder exists and the file does not, which checks that the working folder is restored on
    // the failing path as well.
    CModel missing;
    EXPECT_EQ(missing.Load("sub/absent.x"), platform::Result::Fail);
    EXPECT_EQ(std::filesystem::current_path(), base);
}

TEST_F(ModelTest, ContainersCarryMaterialsEffectsAndNormals) {
    std::string body = R"(
Frame A {
  Mesh Plain { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
  Mesh Lit {
    4; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;; 3; 3;0,1,2;, 3;1,3,2;, 3;2,1,0;;
    MeshNormals { 1; 0;1;0;; 3; 3;0,0,0;, 3;0,0,0;, 3;0,0,0;; }
    MeshMaterialList { 2; 2; 0, 1;;
      Material { 1;0;0;1;; 8; 1;1;1;; 0;0;0;;
        TextureFilename { "red.png"; }
        EffectInstance { "EffectParam.fx";
          EffectParamDWord { "g_nMode"; 7; }
          EffectParamFloats { "g_vTint"; 2; 0.5, 0.25; }
          EffectParamString { "g_sName"; "gloss"; }
        }
      }
      Material { 0;1;0;1;; 1; 0;0;0;; 0;0;0;; }
    }
  }
}
)";
    CModel model;
    ASSERT_EQ(model.Load(Write("materials.x", body)), platform::Result::Ok);
    ModelMeshContainer* plain = model.m_pRoot->pMeshContainer;
    ASSERT_NE(plain, nullptr);
    // The containers of a frame are chained in file order, so Lit follows Plain.
    ModelMeshContainer* lit = plain->pNextMeshContainer;
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(plain->Name, "Plain");
    EXPECT_EQ(lit->Name, "Lit");

    // No material in the file: one grey material without texture or effect.
    EXPECT_EQ(plain->NumMaterials, 1u);
    ASSERT_EQ(plain->Materials.size(), 1u);
    EXPECT_EQ(plain->Materials[0].MatD3D.Diffuse.r, 0.5f);
    EXPECT_EQ(plain->Materials[0].MatD3D.Diffuse.a, 0.0f);
    EXPECT_EQ(plain->Materials[0].MatD3D.Specular.g, 0.5f);
    EXPECT_TRUE(plain->Materials[0].textureFilename.empty());
    // EffectInstances runs parallel to Materials, so the default material has an entry too, an
    // empty one.
    ASSERT_EQ(plain->EffectInstances.size(), 1u);
    EXPECT_TRUE(plain->EffectInstances[0].effectFilename.empty());
    // Computed normal faces the front of the clockwise triangle.
    for (const MeshVertex& v : plain->MeshData.vertices) EXPECT_NEAR(v.normal.z, -1.0f, 1e-6f);
    // There are three entries per face, one for each edge, and a single triangle has no neighbour
    // on any of them.
    EXPECT_EQ(plain->pAdjacency, (std::vector<std::uint32_t>(3, NO_ADJACENT_FACE)));

    EXPECT_EQ(lit->NumMaterials, 2u);
    for (const MeshVertex& v : lit->MeshData.vertices) EXPECT_EQ(v.normal.y, 1.0f);  // the file's normals
    // Fewer material indices than faces: the last index holds for the rest.
    EXPECT_EQ(lit->MeshData.faceAttributes, (std::vector<std::uint32_t>{0, 1, 1}));
    // The corners share one normal, so no vertex is split, and the faces are already in material
    // order. The indices therefore stay as written in the file.
    EXPECT_EQ(lit->MeshData.indices, (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2, 2, 1, 0}));
    EXPECT_EQ(lit->Materials[0].textureFilename, "red.png");
    EXPECT_EQ(lit->Materials[0].MatD3D.Power, 8.0f);
    EXPECT_EQ(lit->Materials[1].MatD3D.Diffuse.g, 1.0f);
    const EffectInstance& effect = lit->EffectInstances[0];
    EXPECT_EQ(effect.effectFilename, "EffectParam.fx");
    ASSERT_EQ(effect.defaults.size(), 3u);
    std::uint32_t mode = 0;
    // Default values are kept as raw bytes, so they are copied out and not read through a cast
    // pointer, which could be misaligned.
    std::memcpy(&mode, effect.defaults[0].value.data(), 4);
    EXPECT_EQ(effect.defaults[0].paramName, "g_nMode");
    EXPECT_EQ(effect.defaults[0].type, EffectDefaultType::DWord);
    EXPECT_EQ(mode, 7u);
    float tint[2];
    ASSERT_EQ(effect.defaults[1].value.size(), sizeof tint);
    std::memcpy(tint, effect.defaults[1].value.data(), sizeof tint);
    EXPECT_EQ(effect.defaults[1].type, EffectDefaultType::Floats);
    EXPECT_EQ(tint[0], 0.5f);
    EXPECT_EQ(tint[1], 0.25f);
    EXPECT_EQ(effect.defaults[2].type, EffectDefaultType::String);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(effect.defaults[2].value.data())), "gloss");
    // The terminating zero belongs to the stored value; this is what lets the bytes be read as a C
    // string.
    EXPECT_EQ(effect.defaults[2].value.back(), 0);
    // A material without an effect still holds its place, which keeps the index of material and
    // effect the same.
    EXPECT_TRUE(lit->EffectInstances[1].effectFilename.empty());
}

TEST_F(ModelTest, SkinnedMeshesGetABindPoseCopyAndFollowSplitVertices) {
    // Two triangles sharing the positions 0 and 2, with their own normals: the
    // second face splits both, and the split copies must carry the weights too.
    std::string body = R"(
Frame Bone { Frame Body {
  Mesh Skin {
    4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;; 2; 3;0,1,2;, 3;0,2,3;;
    MeshNormals { 2; 0;0;-1;, 0;1;0;; 2; 3;0,0,0;, 3;1,1,1;; }
    XSkinMeshHeader { 1; 1; 1; }
    SkinWeights { "Bone"; 2; 0, 1; 0.75, 0.5; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  }
} }
)";
    CModel model;
    ASSERT_EQ(model.Load(Write("skin.x", body)), platform::Result::Ok);
    // The mesh belongs to Body, the first child of the root frame Bone.
    ModelMeshContainer* skinned = model.m_pRoot->pFrameFirstChild->pMeshContainer;
    ASSERT_NE(skinned, nullptr);
    ASSERT_NE(skinned->pSkinInfo, nullptr);
    ASSERT_NE(skinned->pSkinnedMesh, nullptr);
    EXPECT_EQ(skinned->pSkinnedMesh->indices, skinned->MeshData.indices);
    // A vertex is a pair of position and normal. The first face gives 0, 1 and 2 with normal 0,
    // the second gives 0, 2 and 3 with normal 1, and no pair repeats, so there are six.
    ASSERT_EQ(skinned->MeshData.vertices.size(), 6u);  // positions 0 and 2 split
    const SkinBone& bone = skinned->pSkinInfo->bones.at(0);
    EXPECT_EQ(bone.name, "Bone");
    std::vector<float> weightOf(6, 0.0f);
    // Turns the bone's list of vertices and weights into one weight per vertex, with 0 for those
    // the bone does not name. The checked access makes an index beyond the six vertices fail the
    // test.
    for (std::size_t i = 0; i < bone.vertices.size(); ++i) weightOf.at(bone.vertices[i]) = bone.weights[i];
    for (std::size_t v = 0; v < 6; ++v) {
        // pointReps leads from a vertex back to the position in the file it came from. Both copies
        // of position 0 must have 0.75, position 1 has 0.5, and both copies of position 2 have
        // none.
        float expected = skinned->MeshData.pointReps[v] == 0 ? 0.75f : skinned->MeshData.pointReps[v] == 1 ? 0.5f : 0;
        EXPECT_EQ(weightOf[v], expected) << v;
    }
    CModel plain;
    ASSERT_EQ(plain.Load(Write("plain.x", std::string("Frame A { ") + TRIANGLE + " }")), platform::Result::Ok);
    EXPECT_EQ(plain.m_pRoot->pMeshContainer->pSkinnedMesh, nullptr);
    EXPECT_EQ(plain.m_pRoot->pMeshContainer->pSkinInfo, nullptr);
}

TEST_F(ModelTest, AVertexABoneNamesTwiceTakesTheSumOfItsWeightsOnce) {
    // Position 0 is split by the second face's normal; the bone names it twice.
    std::string body = R"(
Frame Bone {
  Mesh Skin {
    4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;; 2; 3;0,1,2;, 3;0,2,3;;
    MeshNormals { 2; 0;0;-1;, 0;1;0;; 2; 3;0,0,0;, 3;1,0,0;; }
    SkinWeights { "Bone"; 3; 0, 3, 0; 0.25, 1.0, 0.5; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  }
}
)";
    CModel model;
    ASSERT_EQ(model.Load(Write("twice.x", body)), platform::Result::Ok);
    const ModelMeshContainer* skinned = model.m_pRoot->pMeshContainer;
    ASSERT_NE(skinned, nullptr);
    // Only the second face's first corner uses normal 1, so position 0 alone gets a copy, appended
    // after the four originals.
    ASSERT_EQ(skinned->MeshData.vertices.size(), 5u);  // vertex 4 is position 0's copy
    const SkinBone& bone = skinned->pSkinInfo->bones.at(0);
    EXPECT_EQ(bone.vertices, (std::vector<std::uint32_t>{0, 3, 4}));
    // Position 0 is listed with 0.25 and 0.5, giving 0.75, and its copy gets the same sum. These
    // values are exact in binary, so comparing for equality is sound.
    EXPECT_EQ(bone.weights, (std::vector<float>{0.75f, 1.0f, 0.75f}));
}

TEST_F(ModelTest, BrokenFilesFailCleanlyAndFreeEverything) {
    // Containers bound and not yet released. It is declared before the models and hooks that use
    // it, so it outlives the models whose release counts it down.
    int bound = 0;
    g_HierarchyAllocator.m_fnBindContainer = [&](ModelMeshContainer&) { return ++bound, platform::Result::Ok; };
    g_HierarchyAllocator.m_fnReleaseContainer = [&](ModelMeshContainer&) { --bound; };
    struct Case {
        const char* what;
        std::filesystem::path path;
    } cases[] = {
        {"skin weight on a missing vertex", DataFile("malformed_skinweights_oob.x")},
        {"no frame and no mesh", Write("empty.x", "Material M { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; }")},
        {"mesh after a good one fails", Write("second.x", std::string("Frame A { ") + TRIANGLE +
                                                             " Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,5;; } }")},
        {"count larger than the data", Write("count.x", "Frame A { Mesh { 4000000000; 0;0;0;; 0;; } }")},
        {"fewer materials than declared", Write("materials.x", std::string("Frame A { Mesh { 3; 0;0;0;, 0;1;0;, "
                                                                           "1;0;0;; 1; 3;0,1,2;; MeshMaterialList "
                                                                           "{ 2; 1; 0;; } } }"))},
        {"reference to nothing", Write("reference.x", "Frame A { { Nowhere } }")},
        {"negative count", Write("negative.x", "Frame A { Mesh { -1; 0;; } }")},
        {"missing file", m_temp.Path() / "absent.x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CModel model;
        EXPECT_EQ(model.Load(c.path), platform::Result::Fail);
        EXPECT_EQ(model.m_pRoot, nullptr);
        EXPECT_EQ(model.m_pAnimController, nullptr);
        // Checked before Destroy, so the failed load itself must have released what it bound, as
        // in the case where a good mesh comes before a broken one.
        EXPECT_EQ(bound, 0);
        // Destroying a model whose load failed has to be harmless.
        model.Destroy();
    }
    // The count is global, so a failed load that used up numbers would shift those of the models
    // loaded after it.
    EXPECT_EQ(g_nNamedFrameCount, 0);

    // A refusal by the device side fails the load just the same.
    g_HierarchyAllocator.m_fnBindContainer = [](ModelMeshContainer&) { return platform::Result::OutOfMemory; };
    CModel refused;
    EXPECT_EQ(refused.Load(Write("good.x", std::string("Frame A { ") + TRIANGLE + " }")), platform::Result::Fail);
    EXPECT_EQ(refused.m_pRoot, nullptr);
}

TEST_F(ModelTest, KeepsTheAnimationRecordWhenTheFileHasAnimationSets) {
    CModel animated, still;
    ASSERT_EQ(animated.Load(DataFile("anim_test.x")), platform::Result::Ok);
    ASSERT_NE(animated.m_pAnimController, nullptr);
    const AnimationController& controller = *animated.m_pAnimController;
    EXPECT_EQ(controller.ticksPerSecond, 24u);
    ASSERT_EQ(controller.sets.size(), 1u);
    EXPECT_EQ(controller.sets[0].name, "cylinder_test");
    std::vector<std::string> targets;
    for (const AnimationRecord& a : controller.sets[0].animations) targets.push_back(a.frameName);
    // The animations stay in the order of the file, which need not be that of the hierarchy.
    EXPECT_EQ(targets, (std::vector<std::string>{"pCylinder1", "joint2", "joint1", "ikHandle1"}));
    const AnimationKeyRecord& rotation = controller.sets[0].animations[0].keys.at(0);
    EXPECT_EQ(rotation.keyType, 0u);
    ASSERT_EQ(rotation.times.size(), 24u);
    // Times are kept in the file's ticks and not shifted to start at zero.
    EXPECT_EQ(rotation.times[0], 1u);
    std::span<const float> first = KeyValues(rotation, 0);
    // A rotation key is w, x, y, z as written in the file. The negative w shows that the loader
    // neither conjugates it nor flips its sign.
    EXPECT_EQ(std::vector<float>(first.begin(), first.end()), (std::vector<float>{-1, 0, 0, 0}));

    // A file without animation sets loads normally and leaves the controller null, so users of a
    // model have to test for it.
    ASSERT_EQ(still.Load(DataFile("test_cube_text.x")), platform::Result::Ok);
    EXPECT_EQ(still.m_pAnimController, nullptr);
}

}  // namespace
}  // namespace models
