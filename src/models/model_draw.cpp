#include "models/model_draw.h"

#include <array>
#include <filesystem>
#include <span>
#include <unordered_map>

#include "platform/framework.h"

namespace models {

using platform::Result;

namespace {

std::unordered_map<const ModelMeshContainer*, ContainerDeviceData>& DeviceTable() {
    static std::unordered_map<const ModelMeshContainer*, ContainerDeviceData> table;
    return table;
}

platform::Material9 ToMaterial9(const MaterialColors& colors) {
    return {colors.Diffuse, colors.Ambient, colors.Specular, colors.Emissive, colors.Power};
}

// A name from the file as it stands, else through the media search.
std::optional<std::filesystem::path> FindFile(const std::string& name) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(name, ec)) return std::filesystem::path(name);
    std::optional<std::string> found = platform::framework::FindMediaFile(name);
    return found ? std::optional<std::filesystem::path>(*found) : std::nullopt;
}

// A material whose own effect file is missing or does not build is drawn with the default effect.
std::shared_ptr<platform::Effect> MaterialEffect(const EffectInstance& instance) {
    std::shared_ptr<platform::Effect> effect;
    if (!instance.effectFilename.empty())
        if (std::optional<std::string> found = platform::framework::FindMediaFile(instance.effectFilename))
            if (Succeeded(platform::CreateEffectFromFile(*found, g_pEffectPool.get(), effect))) return effect;
    return g_pDefaultEffect;
}

bool IsValueType(platform::ParamType type) {
    return type != platform::ParamType::Texture && type != platform::ParamType::CubeTexture;
}

void SetDefaults(platform::Effect& effect, const EffectInstance& instance) {
    for (const EffectDefault& d : instance.defaults) {
        std::optional<platform::ParamType> type = effect.ParameterType(d.paramName);
        // A default that does not fit its parameter leaves the effect's own value.
        if (type && IsValueType(*type) && d.type != EffectDefaultType::String)
            platform::IgnoreResult(effect.SetValue(d.paramName, d.value));
    }
}

// The material's texture; the effect path shares it through the cache.
std::shared_ptr<platform::GpuTexture> MaterialTexture(const FileMaterial& material, bool viaCache) {
    if (material.textureFilename.empty()) return nullptr;
    if (viaCache) {
        std::optional<std::filesystem::path> file = FindFile(material.textureFilename);
        return file ? platform::CreateTextureFromFile(*file) : nullptr;
    }
    std::optional<platform::MipChain> levels = platform::LoadTexture(material.textureFilename);
    return levels ? platform::CreateTexture(*levels) : nullptr;
}

void BindMaterial(ContainerDeviceData& data, const FileMaterial& material, const EffectInstance& instance, size_t i) {
    std::shared_ptr<platform::Effect> effect = MaterialEffect(instance);
    data.ppEffects[i] = effect;
    if (effect) {
        platform::TechniqueHandle technique = platform::NO_TECHNIQUE;
        // A valid technique, set while no draw is under way, cannot fail.
        if (Succeeded(effect->FindNextValidTechnique(platform::NO_TECHNIQUE, technique)))
            platform::IgnoreResult(effect->SetTechnique(technique));
        // No block is open: each bind ends its own below.
        platform::IgnoreResult(effect->BeginParameterBlock());
        SetDefaults(*effect, instance);
    }
    if (g_bUseEffects) {
        data.ppTextures[i] = MaterialTexture(material, true);
    } else {
        data.pMaterials9[i] = ToMaterial9(material.MatD3D);
        data.ppTextures[i] = MaterialTexture(material, false);
    }
    if (!effect) return;
    // An effect that declares these names as other kinds keeps its own values.
    if (effect->ParameterType("g_txScene")) platform::IgnoreResult(effect->SetTexture("g_txScene", data.ppTextures[i]));
    if (effect->ParameterType("g_txEnvMap")) platform::IgnoreResult(effect->SetTexture("g_txEnvMap", g_pEnvMapTexture));
    data.phParamBlocks[i] = effect->EndParameterBlock();
}

const Mesh& DrawnMesh(const ModelMeshContainer& container) {
    return container.pSkinInfo && container.pSkinnedMesh ? *container.pSkinnedMesh : container.MeshData;
}

platform::MeshBuffers* Buffers(const ModelMeshContainer& container, ContainerDeviceData& data) {
    if (!data.pBuffers && g_pVertexDeclaration) {
        const Mesh& mesh = DrawnMesh(container);
        const auto bytes = std::as_bytes(std::span(mesh.vertices));
        if (Failed(platform::MeshBuffers::Create(*g_pVertexDeclaration,
                                                 {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                                 mesh.indices, data.pBuffers)))
            return nullptr;
    }
    return data.pBuffers.get();
}

void DrawSubset(const ModelMeshContainer& container, const platform::MeshBuffers& buffers, uint32_t material) {
    const std::vector<AttributeRange>& table = DrawnMesh(container).attributeTable;
    // Faces past the buffers' end are not drawn; the other subsets still are.
    if (material < table.size())
        platform::IgnoreResult(buffers.DrawFaces(table[material].faceStart, table[material].faceCount));
}

void SetFrameMatrices(const ModelFrame& frame, const DrawView& view) {
    static platform::Matrix s_mWorldView, s_mWorldViewProjection;
    s_mWorldView = frame.CombinedMatrix * view.view;
    s_mWorldViewProjection = frame.CombinedMatrix * view.viewProjection;
    if (!g_pDefaultEffect) return;
    // An effect file that does not declare one of these has no use for its value.
    platform::IgnoreResult(g_pDefaultEffect->SetMatrix("g_mWorldView", s_mWorldView));
    platform::IgnoreResult(g_pDefaultEffect->SetMatrix("g_mWorldViewProjection", s_mWorldViewProjection));
}

void DrawWithEffect(const ModelMeshContainer& container, ContainerDeviceData& data, const platform::MeshBuffers& buffers,
                    uint32_t i, platform::Device& device) {
    platform::Effect* effect = data.ppEffects[i].get();
    // Without its parameter block the material would take another material's look.
    if (!effect || Failed(effect->ApplyParameterBlock(data.phParamBlocks[i]))) return;
    unsigned passes = 0;
    if (Failed(effect->Begin(device, passes))) return;
    for (unsigned p = 0; p < passes; ++p) {
        if (Failed(effect->BeginPass(p))) break;
        DrawSubset(container, buffers, i);
        platform::IgnoreResult(effect->EndPass());  // ends the pass begun above
    }
    platform::IgnoreResult(effect->End());  // ends what Begin began
}

void SetAlphaBlendFactors(platform::Device& device) {
    device.SetRenderState(platform::RenderState::SourceBlend, platform::BLEND_SOURCE_ALPHA);
    device.SetRenderState(platform::RenderState::DestinationBlend, platform::BLEND_INVERSE_SOURCE_ALPHA);
}

void DrawFixed(const ModelMeshContainer& container, ContainerDeviceData& data, const platform::MeshBuffers& buffers,
               uint32_t i, platform::Device& device) {
    if (!g_pFixedPipeline) return;
    g_pFixedPipeline->SetMaterial(data.pMaterials9[i]);
    g_pFixedPipeline->SetTexture(data.ppTextures[i]);
    const AttributeRange* range = i < DrawnMesh(container).attributeTable.size()
                                      ? &DrawnMesh(container).attributeTable[i]
                                      : nullptr;
    // A subset that does not draw leaves the others to draw.
    if (range) platform::IgnoreResult(g_pFixedPipeline->DrawFaces(device, buffers, range->faceStart, range->faceCount));
}

void DrawContainer(const ModelFrame& frame, const ModelMeshContainer& container, platform::Device& device,
                   const DrawView& view) {
    device.SetTransform(platform::TransformKind::World, frame.CombinedMatrix);
    SetFrameMatrices(frame, view);
    ContainerDeviceData* data = FindDeviceData(container);
    platform::MeshBuffers* buffers = data ? Buffers(container, *data) : nullptr;
    if (!buffers) return;
    for (uint32_t i = 0; i < container.NumMaterials; ++i) {
        if (g_bUseEffects) {
            DrawWithEffect(container, *data, *buffers, i, device);
            continue;
        }
        SetAlphaBlendFactors(device);
        // Twice, as the fixed path always has: the second coat deepens blended parts.
        DrawFixed(container, *data, *buffers, i, device);
        DrawFixed(container, *data, *buffers, i, device);
    }
}

void DrawDeferred(const ModelFrame& frame, platform::Device& device, const DrawView& view) {
    const ModelMeshContainer* container = frame.pMeshContainer;
    if (!container) return;
    SetFrameMatrices(frame, view);
    ContainerDeviceData* data = FindDeviceData(*container);
    platform::MeshBuffers* buffers = data ? Buffers(*container, *data) : nullptr;
    if (!buffers) return;
    if (g_bUseEffects) {
        for (uint32_t i = 0; i < container->NumMaterials; ++i) {
            SetAlphaBlendFactors(device);
            DrawWithEffect(*container, *data, *buffers, i, device);
        }
        return;
    }
    device.SetTransform(platform::TransformKind::World, frame.CombinedMatrix);
    device.SetRenderState(platform::RenderState::AlphaBlend, 1);
    for (uint32_t j = 0; j < container->NumMaterials; ++j) {
        device.SetRenderState(platform::RenderState::Lighting, 0);
        DrawFixed(*container, *data, *buffers, j, device);
        device.SetRenderState(platform::RenderState::Lighting, 1);
        SetAlphaBlendFactors(device);
    }
}

// The effects light the car with the device's directional lights, as the fixed path does.
void ShareDeviceLights(const platform::Device& device) {
    if (!g_pDefaultEffect) return;
    std::array<platform::Vector4, 4> direction{}, diffuse{};
    for (int i = 0; i < 4; ++i) {
        if (!device.IsLightEnabled(i)) continue;
        const platform::Light& light = device.GetLight(i);
        const platform::Vector3 d = platform::Normalize(light.direction);
        direction[size_t(i)] = {d.x, d.y, d.z, 0};
        diffuse[size_t(i)] = {light.diffuse.r, light.diffuse.g, light.diffuse.b, light.diffuse.a};
    }
    // An effect file that does not declare them lights the car its own way.
    platform::IgnoreResult(g_pDefaultEffect->SetVectorArray("g_avLightDirection", direction));
    platform::IgnoreResult(g_pDefaultEffect->SetVectorArray("g_avLightDiffuse", diffuse));
}

}  // namespace

ContainerDeviceData* FindDeviceData(const ModelMeshContainer& container) {
    auto found = DeviceTable().find(&container);
    return found == DeviceTable().end() ? nullptr : &found->second;
}

Result BindContainer(ModelMeshContainer& container) {
    ContainerDeviceData data;
    const size_t n = container.NumMaterials;
    data.ppTextures.resize(n);
    data.pMaterials9.resize(n);
    data.ppEffects.resize(n);
    data.phParamBlocks.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const EffectInstance noInstance;
        BindMaterial(data, container.Materials[i], i < container.EffectInstances.size() ? container.EffectInstances[i] : noInstance, i);
    }
    DeviceTable()[&container] = std::move(data);
    return Result::Ok;
}

void ReleaseContainer(ModelMeshContainer& container) { DeviceTable().erase(&container); }

Result CreateDrawingResources(platform::Device&) {
    g_pEffectPool = std::make_shared<platform::EffectPool>();
    std::optional<std::string> effectFile = platform::framework::FindMediaFile("EffectParam.fx");
    if (!effectFile) return Result::NotFound;
    Result r = platform::CreateEffectFromFile(*effectFile, g_pEffectPool.get(), g_pDefaultEffect);
    if (Failed(r)) return r;
    using platform::VertexElement, platform::VertexElementType, platform::VertexUsage;
    g_pVertexDeclaration = std::make_unique<platform::VertexDeclaration>(std::vector<VertexElement>{
        {0, VertexElementType::Float3, VertexUsage::Position},
        {12, VertexElementType::Float3, VertexUsage::Normal},
        {24, VertexElementType::Float2, VertexUsage::Texcoord}});
    std::optional<std::string> cubeFile = platform::framework::FindMediaFile("lobbycube.dds");
    if (!cubeFile) return Result::NotFound;
    g_pEnvMapTexture = platform::CreateCubeTextureFromFile(*cubeFile);
    if (!g_pEnvMapTexture) return Result::Fail;
    if (Failed(r = platform::CFixedPipeline::Create(g_pFixedPipeline))) return r;
    g_HierarchyAllocator.m_fnBindContainer = BindContainer;
    g_HierarchyAllocator.m_fnReleaseContainer = ReleaseContainer;
    return Result::Ok;
}

void ReleaseDrawingResources() {
    g_pDefaultEffect.reset();
    g_pEffectPool.reset();
    g_pVertexDeclaration.reset();
    g_pEnvMapTexture.reset();
    g_pFixedPipeline.reset();
    platform::ClearEffectCache();
    platform::ClearTextureCache();
}

void SetDrawingStates(platform::Device& device) {
    using platform::RenderState;
    device.SetRenderState(RenderState::Lighting, 1);
    device.SetRenderState(RenderState::Dither, 1);
    device.SetRenderState(RenderState::Specular, 0);
    device.SetRenderState(RenderState::DepthTest, 1);
    device.SetRenderState(RenderState::CullMode, platform::CULL_COUNTERCLOCKWISE);
    device.SetRenderState(RenderState::Ambient, 0x99999999);
    device.SetRenderState(RenderState::NormalizeNormals, 1);

    using platform::TextureStageState;
    device.SetTextureStageState(0, TextureStageState::ColorOp, platform::TEXOP_MODULATE);
    device.SetTextureStageState(0, TextureStageState::ColorArg1, platform::TEXARG_TEXTURE);
    device.SetTextureStageState(0, TextureStageState::ColorArg2, platform::TEXARG_CURRENT);
    device.SetTextureStageState(0, TextureStageState::AlphaOp, platform::TEXOP_MODULATE);
    device.SetTextureStageState(0, TextureStageState::AlphaArg1, platform::TEXARG_TEXTURE);
    device.SetTextureStageState(0, TextureStageState::AlphaArg2, platform::TEXARG_DIFFUSE);
    device.SetSamplerState(0, platform::SamplerState::MagFilter, platform::FILTER_LINEAR);
    device.SetSamplerState(0, platform::SamplerState::MinFilter, platform::FILTER_LINEAR);
}

DrawView MakeDrawView(const platform::Matrix& view, const platform::Matrix& projection) {
    return {view, projection, view * projection};
}

void DrawModel(const CModel& model, platform::Device& device, const DrawView& view) {
    if (!model.m_pRoot) return;
    ShareDeviceLights(device);
    WalkFrames(model.m_pRoot, [&](ModelFrame& frame) {
        if (&frame == model.m_pTailLights || model.IsDeferred(frame)) return;
        for (const ModelMeshContainer* c = frame.pMeshContainer; c; c = c->pNextMeshContainer)
            DrawContainer(frame, *c, device, view);
    });
    if (!model.m_apDeferred[0]) return;
    for (const ModelFrame* frame : model.m_apDeferred)
        if (frame) DrawDeferred(*frame, device, view);
}

}  // namespace models
