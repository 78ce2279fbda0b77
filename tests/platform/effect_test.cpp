// The effect format and its runtime on a real GL device: parsing (a good file and each
// kind of error), the pool's sharing by name, parameter blocks, technique validation,
// setting by name, the file cache, and what a pass's uniforms and states draw.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/effect.h"
#include "platform/framework.h"
#include "platform/mesh_buffers.h"

namespace platform {
namespace {

// Takes effect texts through the parser alone and then, on one shared device, through creation,
// setting, caching and drawing. Most texts are joined from parameter declarations, this shader
// pair and techniques that name V and P. V reads g_mWorldViewProjection and P reads g_vColor and
// g_txScene, so a text that has to build must declare these three. Effects made on one pool share
// values, while render states and caches belong to the whole suite and last from test to test.
constexpr const char* PASSTHROUGH = R"(
vertexshader V { void main() { gl_Position = ToClip(g_mWorldViewProjection * vec4(aPosition, 1.0)); } }
pixelshader P { void main() { oColor = g_vColor * texture(g_txScene, vec2(0.5)); } }
)";

std::string WithParams(const std::string& params, const std::string& techniques) {
    return params + PASSTHROUGH + techniques;
}

// The matrix is the one shared parameter; colour and texture belong to each effect. The uneven
// default colour lets a test see which components a setter left alone.
const std::string PARAMS = R"(
shared float4x4 g_mWorldViewProjection;
float4 g_vColor = {1, 0.5, 0.25, 1};
texture g_txScene;
)";
const std::string ONE_TECHNIQUE = "technique T { pass P0 { vertex = V; pixel = P; } }";

// Nothing is built here: P reads g_vColor, which this text does not declare, and the parse still
// succeeds. A mismatch between shaders and parameters is therefore no parse error.
TEST(EffectParseTest, ReadsParametersTechniquesAndPassStates) {
    const std::string text = R"(
// comment
/* block
   comment */
shared float4x4 g_mWorldViewProjection;
float g_fScale = 2.5f;
float3 g_vAxis = {0, -1, 0.5};
float4 g_avLights[2] = {1, 2, 3, 4, 5, 6, 7, 8};
DWORD g_nMode = 7;
texture g_txScene = "paint.png";
cube g_txEnvMap;
common { float Twice(float x) { return 2.0 * x; } }
)" + std::string(PASSTHROUGH) + R"(
technique Body {
    pass A { vertex = V; pixel = P; cull = none; zenable = true; zwrite = false;
             alphablend = true; srcblend = srcalpha; destblend = invsrcalpha; }
    pass B { vertex = V; pixel = P; }
}
technique Plain { pass Only { vertex = V; pixel = P; cull = cw; } }
)";
    EffectParseError error;
    std::optional<EffectDecl> decl = ParseEffect(text, &error);
    ASSERT_TRUE(decl) << error.line << ": " << error.message;
    // The list keeps the order of the file, which the indices below rely on; comments and the
    // common block add no entry.
    ASSERT_EQ(decl->params.size(), 7u);
    const ParamDecl& matrix = decl->params[0];
    EXPECT_TRUE(matrix.shared);
    EXPECT_EQ(matrix.type, ParamType::Float4x4);
    EXPECT_EQ(matrix.floats.size(), 16u);
    EXPECT_EQ(decl->params[1].floats, std::vector<float>{2.5f});
    EXPECT_FALSE(decl->params[1].shared);
    EXPECT_EQ(decl->params[2].floats, (std::vector<float>{0, -1, 0.5f}));
    // Array elements lie end to end: float4 with length 2 gives 2 * 4 = 8 floats.
    EXPECT_EQ(decl->params[3].count, 2);
    EXPECT_EQ(decl->params[3].floats.back(), 8.0f);
    EXPECT_EQ(decl->params[4].type, ParamType::Int);
    EXPECT_EQ(decl->params[4].floats, std::vector<float>{7});
    EXPECT_EQ(decl->params[5].textureFile, "paint.png");
    EXPECT_EQ(decl->params[6].type, ParamType::CubeTexture);
    EXPECT_NE(decl->common.find("Twice"), std::string::npos);

    ASSERT_EQ(decl->techniques.size(), 2u);
    ASSERT_EQ(decl->techniques[0].passes.size(), 2u);
    const PassDecl& a = decl->techniques[0].passes[0];
    // The file's words become device states and values: zenable = true is DepthTest 1, zwrite =
    // false is DepthWrite 0. A state written as false is stored as 0, which differs from one left
    // out, as in pass B, whose map is empty.
    EXPECT_EQ(a.states.at(RenderState::CullMode), uint32_t(CULL_NONE));
    EXPECT_EQ(a.states.at(RenderState::DepthTest), 1u);
    EXPECT_EQ(a.states.at(RenderState::DepthWrite), 0u);
    EXPECT_EQ(a.states.at(RenderState::AlphaBlend), 1u);
    EXPECT_EQ(a.states.at(RenderState::SourceBlend), uint32_t(BLEND_SOURCE_ALPHA));
    EXPECT_EQ(a.states.at(RenderState::DestinationBlend), uint32_t(BLEND_INVERSE_SOURCE_ALPHA));
    EXPECT_TRUE(decl->techniques[0].passes[1].states.empty());
    EXPECT_EQ(decl->techniques[1].passes[0].states.at(RenderState::CullMode), uint32_t(CULL_CLOCKWISE));
}

TEST(EffectParseTest, RejectsBrokenFilesWithTheLineAndReason) {
    const std::string good = WithParams(PARAMS, ONE_TECHNIQUE);
    struct Case {
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"float4 g_v = {1, 2};\n" + good, 1, "wrong number"},
        {"float g_f;\nfloat g_f;\n" + good, 2, "declared twice"},
        {"half g_h;\n" + good, 1, "unknown type"},
        {"float g_f = abc;\n" + good, 1, "number"},
        {"float g_f\n" + good, 3, "';'"},
        {"texture g_t = \"open;\n" + good, 1, "unterminated string"},
        {"texture g_t[2];\n" + good, 1, "array length"},
        {"/* never closed\n" + good, 1, "unterminated comment"},
        {PARAMS + "vertexshader V { void main() {\n", 5, "unterminated block"},
        {PARAMS + PASSTHROUGH + PASSTHROUGH + ONE_TECHNIQUE, 9, "declared twice"},
        {WithParams(PARAMS, ""), 8, "no technique"},
        {WithParams(PARAMS, "technique T { }"), 8, "no pass"},
        {WithParams(PARAMS, "technique T { pass P0 { pixel = P; } }"), 8, "needs a vertex"},
        {WithParams(PARAMS, "technique T { pass P0 { vertex = W; pixel = P; } }"), 8, "no vertex shader 'W'"},
        {WithParams(PARAMS, "technique T { pass P0 { vertex = V; pixel = P; cull = both; } }"), 8, "cull mode"},
        {WithParams(PARAMS, "technique T { pass P0 { vertex = V; pixel = P; zwrite = maybe; } }"), 8, "true or false"},
        {WithParams(PARAMS, "technique T { pass P0 { vertex = V; pixel = P; srcblend = half; } }"), 8, "blend factor"},
        {WithParams(PARAMS, "technique T { pass P0 { vertex = V; pixel = P; fog = true; } }"), 8, "unknown pass state"},
        {WithParams(PARAMS, "technique T { pass P0 { vertex = V; pixel = P; }"), 8, "unterminated technique"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EffectParseError error;
        EXPECT_FALSE(ParseEffect(c.text, &error));
        EXPECT_EQ(error.line, c.line);
        // The reason is looked for inside the message, so the wording around it may change.
        EXPECT_NE(error.message.find(c.reason), std::string::npos) << error.message;
    }
}

// Each test gets a fresh fixture object, but the device, its render states and the caches live for
// the whole suite. A test that changes one of these leaves it changed for the next.
class EffectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(Succeeded(framework::Init(false, false, false, false)));
        ASSERT_TRUE(Succeeded(framework::CreateDevice(0, true, 64, 64, nullptr, nullptr, nullptr)));
    }
    static void TearDownTestSuite() {
        // The caches are emptied while the device still exists, as what they hold was made on it.
        ClearEffectCache();
        ClearTextureCache();
        framework::Shutdown();
    }
    // Uses EXPECT, as ASSERT cannot stand in a function that returns a value; on failure the
    // result is null, so callers check it first. The pool is a plain pointer: tests declare it
    // before their effects, so that it outlives them.
    static std::shared_ptr<Effect> Make(const std::string& text, EffectPool* pool) {
        std::optional<EffectDecl> decl = ParseEffect(text);
        EXPECT_TRUE(decl);
        std::shared_ptr<Effect> effect;
        if (decl) {
            EXPECT_TRUE(Succeeded(Effect::Create(*decl, {}, pool, effect)));
        }
        return effect;
    }
    // The result of Value is dereferenced unchecked, so the name must be one that the effect
    // declares.
    static std::vector<float> Floats(const Effect& effect, const char* name) { return effect.Value(name)->floats; }

    Device& device = *framework::GetDevice();
};

TEST_F(EffectTest, PoolSharesOnlySharedParametersByName) {
    EffectPool pool;
    auto a = Make(WithParams(PARAMS, ONE_TECHNIQUE), &pool);
    auto b = Make(WithParams(PARAMS, ONE_TECHNIQUE), &pool);
    auto alone = Make(WithParams(PARAMS, ONE_TECHNIQUE), nullptr);
    ASSERT_TRUE(a && b && alone);
    // The offsets 1, 2 and 3 lie at floats 12 to 14. Set through a and read through b, they show
    // one value behind both; the effect without a pool keeps its own 0.
    const Matrix m = MatrixTranslation(1, 2, 3);
    ASSERT_EQ(a->SetMatrix("g_mWorldViewProjection", m), Result::Ok);
    EXPECT_EQ(Floats(*b, "g_mWorldViewProjection")[12], 1.0f);
    EXPECT_EQ(Floats(*b, "g_mWorldViewProjection")[14], 3.0f);
    EXPECT_EQ(Floats(*alone, "g_mWorldViewProjection")[12], 0.0f);

    ASSERT_EQ(a->SetVector("g_vColor", {0, 0, 1, 1}), Result::Ok);
    EXPECT_EQ(Floats(*b, "g_vColor"), (std::vector<float>{1, 0.5f, 0.25f, 1})) << "not shared: b keeps its default";

    // A later effect finds the pool's value, not its own default.
    auto c = Make("shared float4x4 g_mWorldViewProjection = {2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1};" +
                      WithParams("float4 g_vColor; texture g_txScene;", ONE_TECHNIQUE),
                  &pool);
    ASSERT_TRUE(c);
    // The default of c has 2 at index 0, but the translation matrix already in the pool has 1
    // there.
    EXPECT_EQ(Floats(*c, "g_mWorldViewProjection")[0], 1.0f);
}

TEST_F(EffectTest, SharedNameOfAnotherTypeFailsTheCreation) {
    EffectPool pool;
    ASSERT_TRUE(Make(WithParams(PARAMS, ONE_TECHNIQUE), &pool));
    // The text parses, as it holds no conflict by itself; float4 meets the pool's float4x4 at
    // creation. The test keeps no pointer to the first effect, so the pool itself has to remember
    // the type.
    std::optional<EffectDecl> clash =
        ParseEffect("shared float4 g_mWorldViewProjection;" + WithParams("float4 g_vColor; texture g_txScene;", ONE_TECHNIQUE));
    ASSERT_TRUE(clash);
    std::shared_ptr<Effect> effect;
    EXPECT_TRUE(Failed(Effect::Create(*clash, {}, &pool, effect)));
    EXPECT_FALSE(effect);
}

TEST_F(EffectTest, ParameterBlocksRecordAtLoadAndApplyLater) {
    auto effect = Make(WithParams(PARAMS + "float g_fGloss = 1; int g_nMode = 0;", ONE_TECHNIQUE), nullptr);
    ASSERT_TRUE(effect);
    auto texture = CreateTexture({Image{1, 1, {1, 2, 3, 4}}});
    ASSERT_TRUE(texture);

    // Gloss is 9 here and 3 after both blocks are closed. Reading 9 once the block is applied
    // would mean that it had taken in values set before it began.
    EXPECT_EQ(effect->SetFloat("g_fGloss", 9), Result::Ok);  // before the block: not part of it
    ASSERT_EQ(effect->BeginParameterBlock(), Result::Ok);
    EXPECT_EQ(effect->BeginParameterBlock(), Result::InvalidCall) << "blocks do not nest";
    EXPECT_EQ(effect->SetVector("g_vColor", {0.1f, 0.2f, 0.3f, 0.4f}), Result::Ok);
    EXPECT_EQ(effect->SetVector("g_vColor", {0.5f, 0.6f, 0.7f, 0.8f}), Result::Ok);  // the last value counts
    EXPECT_EQ(effect->SetTexture("g_txScene", texture), Result::Ok);
    const uint32_t mode = 5;
    // Raw bytes are read by the parameter's type: the four bytes of the integer 5 give the number
    // 5, not their bits taken as a float.
    EXPECT_EQ(effect->SetValue("g_nMode", {reinterpret_cast<const uint8_t*>(&mode), 4}), Result::Ok);
    const ParameterBlockHandle first = effect->EndParameterBlock();
    ASSERT_EQ(effect->BeginParameterBlock(), Result::Ok);
    EXPECT_EQ(effect->SetVector("g_vColor", {1, 1, 1, 1}), Result::Ok);
    // Null is recorded like any other value, so applying this block clears the texture that the
    // first one set.
    EXPECT_EQ(effect->SetTexture("g_txScene", nullptr), Result::Ok);
    const ParameterBlockHandle second = effect->EndParameterBlock();

    EXPECT_EQ(effect->SetFloat("g_fGloss", 3), Result::Ok);
    ASSERT_EQ(effect->ApplyParameterBlock(first), Result::Ok);
    EXPECT_EQ(Floats(*effect, "g_vColor"), (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f}));
    EXPECT_EQ(effect->Value("g_txScene")->texture, texture);
    EXPECT_EQ(Floats(*effect, "g_nMode"), std::vector<float>{5});
    EXPECT_EQ(Floats(*effect, "g_fGloss"), std::vector<float>{3}) << "untouched by the block";
    ASSERT_EQ(effect->ApplyParameterBlock(second), Result::Ok);
    EXPECT_EQ(Floats(*effect, "g_vColor"), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(effect->Value("g_txScene")->texture, nullptr);
    EXPECT_EQ(effect->ApplyParameterBlock(7), Result::InvalidCall);
}

TEST_F(EffectTest, SettersCheckNamesAndTypes) {
    auto effect = Make(WithParams(PARAMS + "cube g_txEnvMap; int g_nMode;", ONE_TECHNIQUE), nullptr);
    ASSERT_TRUE(effect);
    auto flat = CreateTexture({Image{1, 1, {1, 2, 3, 4}}});
    // The calls run in the listed order while the array is built, and the loop merely compares
    // their results. The two checks after it see what the whole row of calls left behind.
    struct Case {
        const char* what;
        Result got, expected;
    } cases[] = {
        {"unknown name", effect->SetFloat("g_fMissing", 1), Result::NotFound},
        {"matrix into a vector", effect->SetMatrix("g_vColor", Matrix{}), Result::InvalidCall},
        {"vector into a matrix", effect->SetVector("g_mWorldViewProjection", {}), Result::InvalidCall},
        {"float into an int", effect->SetFloat("g_nMode", 1), Result::InvalidCall},
        {"flat texture into a cube", effect->SetTexture("g_txEnvMap", flat), Result::InvalidCall},
        {"texture into a number", effect->SetTexture("g_vColor", flat), Result::InvalidCall},
        {"bytes beyond the value", effect->SetValue("g_vColor", std::vector<uint8_t>(20)), Result::InvalidCall},
        {"ragged bytes", effect->SetValue("g_vColor", std::vector<uint8_t>(6)), Result::InvalidCall},
        {"int by value", effect->SetInt("g_nMode", -4), Result::Ok},
        {"fewer floats than the vector", effect->SetValue("g_vColor", std::vector<uint8_t>(8)), Result::Ok},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(Floats(*effect, "g_nMode"), std::vector<float>{-4});
    // A float takes 4 bytes: 20 bytes would be five floats and 6 are no whole number of them, so
    // both are refused, while 8 replace the first two. The remaining 0.25 and 1 show that the
    // refused 20 zero bytes wrote nothing.
    EXPECT_EQ(Floats(*effect, "g_vColor"), (std::vector<float>{0, 0, 0.25f, 1}));
}

TEST_F(EffectTest, TechniquesWhoseShadersDoNotBuildAreSkipped) {
    // Well formed for the parser; the unknown name comes out when the shader is compiled at
    // creation, and costs the technique that uses it, not the whole effect.
    const std::string broken = "pixelshader Broken { void main() { oColor = undefinedThing; } }\n";
    auto effect = Make(WithParams(PARAMS, broken + "technique Fancy { pass A { vertex = V; pixel = Broken; } }\n" +
                                              "technique Plain { pass A { vertex = V; pixel = P; } }\n" +
                                              "technique Also { pass A { vertex = V; pixel = P; } }"),
                       nullptr);
    ASSERT_TRUE(effect);
    TechniqueHandle t = NO_TECHNIQUE;
    // Passing t as both start and result walks on from the last find. Fancy is 0 and is passed
    // over, so the walk gives Plain (1), Also (2), then NotFound with t back at NO_TECHNIQUE.
    ASSERT_EQ(effect->FindNextValidTechnique(NO_TECHNIQUE, t), Result::Ok);
    EXPECT_EQ(effect->TechniqueName(t), "Plain");
    ASSERT_EQ(effect->FindNextValidTechnique(t, t), Result::Ok);
    EXPECT_EQ(effect->TechniqueName(t), "Also");
    EXPECT_EQ(effect->FindNextValidTechnique(t, t), Result::NotFound);
    EXPECT_EQ(t, NO_TECHNIQUE);

    EXPECT_EQ(effect->CurrentTechnique(), 1) << "the first valid technique starts current";
    // Choosing a technique that did not build succeeds; the refusal comes at Begin, whose result
    // therefore has to be checked.
    ASSERT_EQ(effect->SetTechnique(0), Result::Ok);
    unsigned passes = 0;
    EXPECT_EQ(effect->Begin(device, passes), Result::InvalidCall) << "an invalid technique cannot begin";

    std::optional<EffectDecl> none =
        ParseEffect(WithParams(PARAMS, broken + "technique Fancy { pass A { vertex = V; pixel = Broken; } }"));
    ASSERT_TRUE(none);
    std::shared_ptr<Effect> failed;
    EXPECT_TRUE(Failed(Effect::Create(*none, {}, nullptr, failed)));
}

TEST_F(EffectTest, FilesGoThroughTheCachePerPool) {
    const auto folder = std::filesystem::temp_directory_path() / ("zephra-effect-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "good.fx") << WithParams(PARAMS, ONE_TECHNIQUE);
    std::ofstream(folder / "bad.fx") << WithParams(PARAMS, "technique T {");
    EffectPool pool, other;
    std::shared_ptr<Effect> a, b, c, missing, bad;
    EXPECT_EQ(CreateEffectFromFile(folder / "good.fx", &pool, a), Result::Ok);
    // The extra dot makes another text of the same path, yet the same object comes back, so paths
    // are not compared as plain text. The pool counts too: the other pool gets an effect of its
    // own, as shared values must not cross between pools.
    EXPECT_EQ(CreateEffectFromFile(folder / "." / "good.fx", &pool, b), Result::Ok);
    EXPECT_EQ(CreateEffectFromFile(folder / "good.fx", &other, c), Result::Ok);
    EXPECT_TRUE(a && a == b);
    EXPECT_TRUE(c && c != a);
    EXPECT_TRUE(Failed(CreateEffectFromFile(folder / "absent.fx", &pool, missing)));
    EXPECT_TRUE(Failed(CreateEffectFromFile(folder / "bad.fx", &pool, bad)));
    EXPECT_FALSE(missing || bad);
    std::filesystem::remove_all(folder);
}

// Ties the effect file to the names and types listed here. Setters answer NotFound for an unknown
// name and InvalidCall for a wrong type, so a rename in the file shows up here first.
TEST_F(EffectTest, TheProductEffectDeclaresWhatTheProgramSets) {
    EffectPool pool;
    std::shared_ptr<Effect> effect;
    ASSERT_EQ(CreateEffectFromFile(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets/EffectParam.fx", &pool, effect),
              Result::Ok);
    struct Expected {
        const char* name;
        ParamType type;
    } names[] = {
        {"g_mWorldView", ParamType::Float4x4}, {"g_mWorldViewProjection", ParamType::Float4x4},
        {"g_mViewInv", ParamType::Float4x4},   {"g_vLight", ParamType::Float4},
        {"g_vLightColor", ParamType::Float4},  {"g_txScene", ParamType::Texture},
        {"g_txEnvMap", ParamType::CubeTexture}, {"g_vTint", ParamType::Float4},
        {"g_fSpecularPower", ParamType::Float}, {"g_fSpecular", ParamType::Float},
        {"g_fReflectivity", ParamType::Float}, {"g_fEmissive", ParamType::Float},
        {"g_fAlpha", ParamType::Float},         {"g_avLightDirection", ParamType::Float4},
        {"g_avLightDiffuse", ParamType::Float4},
    };
    for (const Expected& e : names) EXPECT_EQ(effect->ParameterType(e.name), e.type) << e.name;
    TechniqueHandle t = NO_TECHNIQUE;
    EXPECT_EQ(effect->FindNextValidTechnique(NO_TECHNIQUE, t), Result::Ok);
}

// One full-screen triangle pair through a pass: its uniforms, its texture, CommitChanges
// and a state the pass leaves to the device.
TEST_F(EffectTest, PassesDrawWithTheirValuesAndStates) {
    auto effect = Make(WithParams(PARAMS, "technique T { pass P0 { vertex = V; pixel = P; zenable = false; } }"), nullptr);
    ASSERT_TRUE(effect);
    std::unique_ptr<Texture> target;
    std::unique_ptr<RenderToSurface> scene;
    std::unique_ptr<Surface> picture;
    ASSERT_EQ(device.CreateTexture(8, 8, 1, Usage::RenderTarget, Format::X8R8G8B8, target), Result::Ok);
    ASSERT_EQ(device.CreateRenderToSurface(8, 8, Format::X8R8G8B8, true, Format::D16, scene), Result::Ok);
    ASSERT_EQ(device.CreateOffscreenPlainSurface(8, 8, Format::X8R8G8B8, Pool::SystemMemory, picture), Result::Ok);
    VertexDeclaration declaration({{0, VertexElementType::Float3, VertexUsage::Position}});
    // Three floats a corner, from the top left clockwise. With the identity matrix the corners
    // span -1 to 1, so the faces 0-1-2 and 0-2-3 cover the whole target.
    const float corners[] = {-1, 1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f, -1, -1, 0.5f};
    const uint32_t faces[] = {0, 1, 2, 0, 2, 3};
    std::unique_ptr<MeshBuffers> quad;
    ASSERT_EQ(MeshBuffers::Create(declaration, {reinterpret_cast<const uint8_t*>(corners), sizeof corners}, faces, quad),
              Result::Ok);
    EXPECT_EQ(effect->SetMatrix("g_mWorldViewProjection", MatrixIdentity()), Result::Ok);
    device.SetRenderState(RenderState::CullMode, CULL_COUNTERCLOCKWISE);

    // Draws one frame and returns one pixel. With commitLate the pass begins with black and the
    // wanted colour is set afterwards, so the pixel would stay black if CommitChanges sent
    // nothing. Scene, effect and pass open in this order and close in reverse, before the pixels
    // are read back.
    auto draw = [&](Vector4 color, std::shared_ptr<GpuTexture> texture, bool commitLate) {
        EXPECT_EQ(scene->BeginScene(*target->SurfaceLevel0()), Result::Ok);
        EXPECT_EQ(device.Clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0), Result::Ok);
        unsigned passes = 0;
        EXPECT_EQ(effect->SetTexture("g_txScene", texture), Result::Ok);
        EXPECT_EQ(effect->Begin(device, passes), Result::Ok);
        EXPECT_EQ(passes, 1u);
        EXPECT_EQ(effect->SetVector("g_vColor", commitLate ? Vector4{0, 0, 0, 1} : color), Result::Ok);
        EXPECT_EQ(effect->BeginPass(0), Result::Ok);
        if (commitLate) {
            EXPECT_EQ(effect->SetVector("g_vColor", color), Result::Ok);
            EXPECT_EQ(effect->CommitChanges(), Result::Ok);
        }
        EXPECT_EQ(quad->DrawFaces(0, 2), Result::Ok);
        EXPECT_EQ(effect->EndPass(), Result::Ok);
        EXPECT_EQ(effect->End(), Result::Ok);
        EXPECT_EQ(scene->EndScene(), Result::Ok);
        EXPECT_EQ(device.GetRenderTargetData(*target->SurfaceLevel0(), *picture), Result::Ok);
        // 27 is 3 * 8 + 3: row 3, column 3, near the middle. The mask drops the byte that X8
        // leaves unused.
        return picture->Pixels()[27] & 0xFFFFFF;
    };
    // P multiplies the sample by g_vColor: 128 of 255 times 1 stays 128, which is 0x80 in each
    // channel.
    auto grey = CreateTexture({Image{1, 1, {128, 128, 128, 255}}});
    EXPECT_EQ(draw({1, 0, 0, 1}, nullptr, false), 0xFF0000u) << "no texture samples white";
    EXPECT_EQ(draw({0, 1, 0, 1}, nullptr, true), 0x00FF00u) << "CommitChanges uploads inside a pass";
    EXPECT_EQ(draw({1, 1, 1, 1}, grey, false), 0x808080u);
    // The quad winds clockwise on screen: the device's cull mode decides, as the pass
    // names none.
    device.SetRenderState(RenderState::CullMode, CULL_CLOCKWISE);
    // White is the clear colour: both faces were culled.
    EXPECT_EQ(draw({1, 0, 0, 1}, nullptr, false), 0xFFFFFFu);
    device.SetRenderState(RenderState::CullMode, CULL_COUNTERCLOCKWISE);
}

}  // namespace
}  // namespace platform
