/*
 * Draws mesh faces through a built-in effect that lights each vertex and combines one texture
 * stage in the pixel shader. Create parses the effect's text and makes the sampler; DrawFaces
 * copies the device's state and the current material and texture into the effect's parameters,
 * then runs its one pass. The copying has to come before BeginPass, which uploads the values.
 * Parameters are matched by name and failed sets are ignored, so a name changed in the shader text
 * must be changed in LoadDeviceState too.
 */
#include "platform/fixed_pipeline.h"

#include "platform/gl_api.h"

#include <array>

namespace platform {
namespace {

// The shader text writes this size as 8, so the two must agree: Store refuses an array longer than
// the parameter, and the refusal would go unnoticed.
constexpr int FIXED_LIGHTS = MAX_LIGHTS;

// Stage operations and arguments use the device's numbers.
constexpr const char* FIXED_EFFECT = R"(
float4x4 g_mWorld;
float4x4 g_mNormal;
float4x4 g_mWorldViewProjection;
float4 g_vEye;
int g_nLightCount;
float4 g_avLightDirection[8];
float4 g_avLightDiffuse[8];
float4 g_avLightSpecular[8];
float4 g_avLightAmbient[8];
float4 g_vAmbient;
int g_bLighting;
int g_bSpecular;
float4 g_vMatDiffuse;
float4 g_vMatAmbient;
float4 g_vMatSpecular;
float4 g_vMatEmissive;
float g_fMatPower;
texture g_txStage0;
int g_bHasTexture;
int g_nColorOp;
int g_nColorArg1;
int g_nColorArg2;
int g_nAlphaOp;
int g_nAlphaArg1;
int g_nAlphaArg2;

vertexshader FixedVertex {
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTexcoord;
void main() {
    gl_Position = ToClip(g_mWorldViewProjection * vec4(aPosition, 1.0));
    vTexcoord = aTexcoord;
    if (g_bLighting == 0) {
        vDiffuse = vec4(1.0);
        vSpecular = vec4(0.0);
        return;
    }
    vec3 world = (g_mWorld * vec4(aPosition, 1.0)).xyz;
    vec3 n = normalize((g_mNormal * vec4(aNormal, 0.0)).xyz);
    vec3 toEye = normalize(g_vEye.xyz - world);
    vec3 diffuse = g_vMatEmissive.rgb + g_vAmbient.rgb * g_vMatAmbient.rgb;
    vec3 specular = vec3(0.0);
    for (int i = 0; i < g_nLightCount; ++i) {
        vec3 toLight = -g_avLightDirection[i].xyz;
        float lambert = max(dot(n, toLight), 0.0);
        diffuse += g_avLightAmbient[i].rgb * g_vMatAmbient.rgb + lambert * g_avLightDiffuse[i].rgb * g_vMatDiffuse.rgb;
        if (g_bSpecular != 0 && lambert > 0.0 && g_fMatPower > 0.0) {
            float h = max(dot(n, normalize(toLight + toEye)), 0.0);
            specular += pow(h, g_fMatPower) * g_avLightSpecular[i].rgb * g_vMatSpecular.rgb;
        }
    }
    vDiffuse = clamp(vec4(diffuse, g_vMatDiffuse.a), 0.0, 1.0);
    vSpecular = vec4(clamp(specular, 0.0, 1.0), 0.0);
}
}

pixelshader FixedPixel {
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTexcoord;
vec4 Argument(int argument, vec4 texel) {
    if (argument == 2) return texel;
    return vDiffuse;  // the diffuse colour is stage 0's current colour too
}
vec4 Operation(int op, vec4 a, vec4 b) {
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 4) return a * b;
    return vDiffuse;
}
void main() {
    vec4 texel = g_bHasTexture != 0 ? texture(g_txStage0, vTexcoord) : vec4(1.0);
    vec3 rgb = Operation(g_nColorOp, Argument(g_nColorArg1, texel), Argument(g_nColorArg2, texel)).rgb;
    float a = Operation(g_nAlphaOp, Argument(g_nAlphaArg1, texel), Argument(g_nAlphaArg2, texel)).a;
    oColor = vec4(min(rgb + vSpecular.rgb, vec3(1.0)), a);
}
}

technique Fixed {
    pass P0 { vertex = FixedVertex; pixel = FixedPixel; }
}
)";

Vector4 ToVector(const ColorValue& c) { return {c.r, c.g, c.b, c.a}; }

// 0xFF804000 gives about (0.502, 0.251, 0, 1): alpha is the top byte but the last component.
Vector4 ArgbToVector(uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            ((argb >> 24) & 0xFF) / 255.0f};
}

// GL puts both filters in one value. A mip filter other than point or linear means no mipmaps, so
// just the largest level is sampled; a min filter other than linear counts as nearest.
GLint MinFilter(uint32_t minFilter, uint32_t mipFilter) {
    const bool linear = minFilter == FILTER_LINEAR;
    if (mipFilter == FILTER_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mipFilter == FILTER_LINEAR) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

}  // namespace

CFixedPipeline::~CFixedPipeline() {
    if (m_sampler && HasContext()) glDeleteSamplers(1, &m_sampler);
}

Result CFixedPipeline::Create(std::unique_ptr<CFixedPipeline>& pipeline) {
    std::optional<EffectDecl> decl = ParseEffect(FIXED_EFFECT);
    if (!decl) return Result::Fail;
    std::unique_ptr<CFixedPipeline> made(new CFixedPipeline());
    Result r = Effect::Create(*decl, {}, nullptr, made->m_effect);
    if (Failed(r)) return r;
    if (Failed(r = made->m_effect->SetTechnique(0))) return r;
    glGenSamplers(1, &made->m_sampler);
    pipeline = std::move(made);
    return Result::Ok;
}

void CFixedPipeline::LoadDeviceState(const Device& device) {
    // Every name below is declared with its type in FIXED_EFFECT, so no set fails; the
    // pipeline's drawing tests see each value.
    Effect& fx = *m_effect;
    const Matrix& world = device.GetTransform(TransformKind::World);
    // Vectors are rows here, so the transform applied first stands leftmost.
    const Matrix worldViewProjection =
        world * device.GetTransform(TransformKind::View) * device.GetTransform(TransformKind::Projection);
    IgnoreResult(fx.SetMatrix("g_mWorld", world));
    // Normals need the inverse transpose to stay perpendicular under uneven scaling: a scale of 2
    // along x becomes 0.5. The translation ends up in w, which the shader drops. A world matrix
    // without an inverse is transposed as it is.
    IgnoreResult(fx.SetMatrix("g_mNormal", MatrixTranspose(MatrixInverse(world).value_or(world))));
    IgnoreResult(fx.SetMatrix("g_mWorldViewProjection", worldViewProjection));
    // The eye is the origin of view space, so its world position is the translation row of the
    // inverse view: a view that moves the world by (0, 0, 5) gives (0, 0, -5). Without an inverse
    // the eye is put at the world's origin.
    const Matrix viewInverse = MatrixInverse(device.GetTransform(TransformKind::View)).value_or(MatrixIdentity());
    IgnoreResult(fx.SetVector("g_vEye", {viewInverse.m[3][0], viewInverse.m[3][1], viewInverse.m[3][2], 1}));

    std::array<Vector4, FIXED_LIGHTS> direction{}, diffuse{}, specular{}, ambient{};
    int count = 0;
    // Lights in use are packed to the front, as the shader loops over the first g_nLightCount
    // entries: with lights 0 and 2 enabled they become entries 0 and 1, and count is 2.
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        const Light& light = device.GetLight(i);
        // The toy's lights are all directional; other kinds are not lit here.
        if (!device.IsLightEnabled(i) || light.type != LightType::Directional) continue;
        // The shader takes the dot product with this direction as it is, so it must have length 1.
        const Vector3 d = Normalize(light.direction);
        direction[size_t(count)] = {d.x, d.y, d.z, 0};
        diffuse[size_t(count)] = ToVector(light.diffuse);
        specular[size_t(count)] = ToVector(light.specular);
        ambient[size_t(count)] = ToVector(light.ambient);
        ++count;
    }
    IgnoreResult(fx.SetInt("g_nLightCount", count));
    IgnoreResult(fx.SetVectorArray("g_avLightDirection", direction));
    IgnoreResult(fx.SetVectorArray("g_avLightDiffuse", diffuse));
    IgnoreResult(fx.SetVectorArray("g_avLightSpecular", specular));
    IgnoreResult(fx.SetVectorArray("g_avLightAmbient", ambient));
    IgnoreResult(fx.SetVector("g_vAmbient", ArgbToVector(device.GetRenderState(RenderState::Ambient))));
    IgnoreResult(fx.SetInt("g_bLighting", device.GetRenderState(RenderState::Lighting) ? 1 : 0));
    IgnoreResult(fx.SetInt("g_bSpecular", device.GetRenderState(RenderState::Specular) ? 1 : 0));

    IgnoreResult(fx.SetVector("g_vMatDiffuse", ToVector(m_material.Diffuse)));
    IgnoreResult(fx.SetVector("g_vMatAmbient", ToVector(m_material.Ambient)));
    IgnoreResult(fx.SetVector("g_vMatSpecular", ToVector(m_material.Specular)));
    IgnoreResult(fx.SetVector("g_vMatEmissive", ToVector(m_material.Emissive)));
    IgnoreResult(fx.SetFloat("g_fMatPower", m_material.Power));
    // The shader samples a 2-D texture, so a cube texture counts as none and g_bHasTexture makes
    // the shader use white.
    const bool flat = m_texture && m_texture->Kind() == TextureKind::Flat;
    IgnoreResult(fx.SetTexture("g_txStage0", flat ? m_texture : nullptr));
    IgnoreResult(fx.SetInt("g_bHasTexture", flat ? 1 : 0));
    struct Stage {
        const char* name;
        TextureStageState state;
    };
    // The numbers go to the shader unchanged. Argument 2 is the texel and any other is vDiffuse;
    // operations 2, 3 and 4 give the first argument, the second or their product, and any other
    // gives vDiffuse. With operation 4, a texel of 0.5 and a vDiffuse of 0.8 give 0.4.
    for (Stage s : {Stage{"g_nColorOp", TextureStageState::ColorOp}, Stage{"g_nColorArg1", TextureStageState::ColorArg1},
                    Stage{"g_nColorArg2", TextureStageState::ColorArg2}, Stage{"g_nAlphaOp", TextureStageState::AlphaOp},
                    Stage{"g_nAlphaArg1", TextureStageState::AlphaArg1},
                    Stage{"g_nAlphaArg2", TextureStageState::AlphaArg2}})
        IgnoreResult(fx.SetInt(s.name, int(device.GetTextureStageState(0, s.state))));

    // A bound sampler object overrides the texture's own filters, so m_texture itself is not
    // changed. Wrapping is left at the sampler's default, repeat.
    glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER,
                        device.GetSamplerState(0, SamplerState::MagFilter) == FILTER_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER,
                        MinFilter(device.GetSamplerState(0, SamplerState::MinFilter),
                                  device.GetSamplerState(0, SamplerState::MipFilter)));
}

Result CFixedPipeline::DrawFaces(Device& device, const MeshBuffers& buffers, uint32_t faceStart, uint32_t faceCount) {
    LoadDeviceState(device);
    unsigned passes = 0;
    Result r = m_effect->Begin(device, passes);
    if (Failed(r)) return r;
    if (Succeeded(r = m_effect->BeginPass(0))) {
        // Unit 0, because the effect has a single texture and Effect::Create numbers units from 0.
        // The sampler is unbound after the draw, or it would override the filters of whatever
        // texture is drawn from that unit next.
        glBindSampler(0, m_sampler);
        r = buffers.DrawFaces(faceStart, faceCount);
        glBindSampler(0, 0);
        IgnoreResult(m_effect->EndPass());  // ends the pass begun above
    }
    // Reached even when BeginPass failed; an effect left begun would refuse the next Begin.
    IgnoreResult(m_effect->End());  // ends what Begin began
    return r;
}

}  // namespace platform
