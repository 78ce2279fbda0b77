#include "models/model_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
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

// The drawn mesh's bounds in its frame's space; null for a container without device data or faces.
const std::pair<platform::Vector3, platform::Vector3>* MeshBounds(const ModelMeshContainer& container) {
    ContainerDeviceData* data = FindDeviceData(container);
    const Mesh& mesh = DrawnMesh(container);
    if (!data || mesh.vertices.empty()) return nullptr;
    if (!data->bounds) {
        platform::Vector3 lo = mesh.vertices[0].position, hi = lo;
        for (const MeshVertex& v : mesh.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        }
        data->bounds.emplace(lo, hi);
    }
    return &*data->bounds;
}

// The part of a width × height picture that boxes cover, each seen through its own
// matrix to clip space.
struct ScreenBounds {
    int width, height;
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    bool behind = false;  // a corner lies behind the eye

    // The corners are one corner plus any of the box's three edges, each seen through
    // the matrix: a run's test costs a few adds a corner.
    void Grow(const platform::Vector3& lo, const platform::Vector3& hi, const platform::Matrix& toClip) {
        const auto& M = toClip.m;
        const float size[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
        constexpr int COLUMNS[3] = {0, 1, 3};  // clip x, y and w
        float base[3], edge[3][3];
        for (int k = 0; k < 3; ++k) {
            const int c = COLUMNS[k];
            base[k] = lo.x * M[0][c] + lo.y * M[1][c] + lo.z * M[2][c] + M[3][c];
            for (int axis = 0; axis < 3; ++axis) edge[axis][k] = size[axis] * M[axis][c];
        }
        for (int corner = 0; corner < 8; ++corner) {
            float p[3] = {base[0], base[1], base[2]};
            for (int axis = 0; axis < 3; ++axis)
                if (corner & (1 << axis))
                    for (int k = 0; k < 3; ++k) p[k] += edge[axis][k];
            if (!(p[2] > 1e-6f)) {
                behind = true;
                continue;
            }
            const float x = (p[0] / p[2] + 1) * 0.5f * float(width), y = (1 - p[1] / p[2]) * 0.5f * float(height);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Two pixels wider on every side for the rasteriser's rounding; the whole picture
    // when part of a box lies behind the eye.
    platform::PixelRect Rect() const {
        if (behind) return {0, 0, width, height};
        if (left > right) return {};
        const auto edge = [](float v, float limit) { return int(std::clamp(v, -1.0f, limit + 1)); };
        return platform::Clip({edge(std::floor(left) - 2, float(width)), edge(std::floor(top) - 2, float(height)),
                               edge(std::ceil(right) + 2, float(width)), edge(std::ceil(bottom) + 2, float(height))},
                              width, height);
    }
};

// Whether a drawing takes the frame's body meshes.
bool TakesBody(const DrawLimits* limits, const ModelFrame& frame) {
    if (!limits || limits->parts == ModelParts::All) return true;
    const bool moving = std::find(limits->moving.begin(), limits->moving.end(), &frame) != limits->moving.end();
    return moving == (limits->parts == ModelParts::Moving);
}

// The part of the limits' render target the container covers, drawn with its frame's
// combined matrix.
platform::PixelRect Covered(const ModelFrame& frame, const ModelMeshContainer& container, const DrawView& view,
                            const DrawLimits& limits) {
    const auto* bounds = MeshBounds(container);
    if (!bounds) return {};
    ScreenBounds screen{limits.width, limits.height};
    screen.Grow(bounds->first, bounds->second, frame.CombinedMatrix * view.viewProjection);
    return screen.Rect();
}

bool MayCoverAnArea(const ModelFrame& frame, const ModelMeshContainer& container, const DrawView& view,
                    const DrawLimits* limits) {
    if (!limits || limits->areas.empty()) return true;
    const platform::PixelRect covered = Covered(frame, container, view, *limits);
    return std::any_of(limits->areas.begin(), limits->areas.end(),
                       [&](const platform::PixelRect& area) { return platform::Overlap(covered, area); });
}

// Draws once; limited to areas, once in each area the container may cover, under that
// area's scissor.
template <class DrawFn>
void InAreas(const ModelFrame& frame, const ModelMeshContainer& container, platform::Device& device,
             const DrawView& view, const DrawLimits* limits, DrawFn&& draw) {
    if (!limits || limits->areas.empty()) return draw();
    const platform::PixelRect covered = Covered(frame, container, view, *limits);
    for (const platform::PixelRect& area : limits->areas) {
        if (!platform::Overlap(covered, area)) continue;
        platform::IgnoreResult(device.SetScissorRect(&area));  // inside the scene the pass opened
        draw();
    }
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

// Material i's effect with its parameter block, every pass drawing the faces.
template <class DrawFacesFn>
void DrawMaterial(ContainerDeviceData& data, uint32_t i, platform::Device& device, DrawFacesFn&& drawFaces) {
    platform::Effect* effect = data.ppEffects[i].get();
    // Without its parameter block the material would take another material's look.
    if (!effect || Failed(effect->ApplyParameterBlock(data.phParamBlocks[i]))) return;
    unsigned passes = 0;
    if (Failed(effect->Begin(device, passes))) return;
    for (unsigned p = 0; p < passes; ++p) {
        if (Failed(effect->BeginPass(p))) break;
        drawFaces();
        platform::IgnoreResult(effect->EndPass());  // ends the pass begun above
    }
    platform::IgnoreResult(effect->End());  // ends what Begin began
}

void DrawWithEffect(const ModelMeshContainer& container, ContainerDeviceData& data, const platform::MeshBuffers& buffers,
                    uint32_t i, platform::Device& device) {
    DrawMaterial(data, i, device, [&] { DrawSubset(container, buffers, i); });
}

void SetAlphaBlendFactors(platform::Device& device) {
    device.SetRenderState(platform::RenderState::SourceBlend, platform::BLEND_SOURCE_ALPHA);
    device.SetRenderState(platform::RenderState::DestinationBlend, platform::BLEND_INVERSE_SOURCE_ALPHA);
}

void DrawFixed(const ModelMeshContainer& container, ContainerDeviceData& data, const platform::MeshBuffers& buffers,
               uint32_t i, platform::Device& device) {
    // Made at its first use: the effect path never needs it, and its programs cost memory.
    if (!g_pFixedPipeline && Failed(platform::CFixedPipeline::Create(g_pFixedPipeline))) return;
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

void DrawDeferred(const ModelFrame& frame, platform::Device& device, const DrawView& view, const DrawLimits* limits) {
    const ModelMeshContainer* container = frame.pMeshContainer;
    if (!container || !MayCoverAnArea(frame, *container, view, limits)) return;
    SetFrameMatrices(frame, view);
    ContainerDeviceData* data = FindDeviceData(*container);
    platform::MeshBuffers* buffers = data ? Buffers(*container, *data) : nullptr;
    if (!buffers) return;
    if (g_bUseEffects) {
        for (uint32_t i = 0; i < container->NumMaterials; ++i) {
            SetAlphaBlendFactors(device);
            DrawMaterial(*data, i, device, [&] {
                InAreas(frame, *container, device, view, limits, [&] { DrawSubset(*container, *buffers, i); });
            });
        }
        return;
    }
    InAreas(frame, *container, device, view, limits, [&] {
        device.SetTransform(platform::TransformKind::World, frame.CombinedMatrix);
        device.SetRenderState(platform::RenderState::AlphaBlend, 1);
        for (uint32_t j = 0; j < container->NumMaterials; ++j) {
            device.SetRenderState(platform::RenderState::Lighting, 0);
            DrawFixed(*container, *data, *buffers, j, device);
            device.SetRenderState(platform::RenderState::Lighting, 1);
            SetAlphaBlendFactors(device);
        }
    });
}

// The body of a model on the effect path, drawn in batches of one look each: the faces of
// the containers are gathered into one buffer, placed in the root frame's space, and
// faces that look the same share a draw wherever the walk's order allows. A software
// renderer pays for every draw after a uniform change, and the car needs about two draws in
// five this way. A part that moves against the root is placed anew in the buffer.
struct Piece {
    const ModelMeshContainer* container;
    platform::Matrix placement;  // the container's frame in the root's space
    uint32_t firstVertex;
    const ModelFrame* frame;  // the container's
};

struct Box {
    platform::Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    void Grow(const platform::Vector3& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    bool Meets(const Box& b) const {
        constexpr float E = 1e-3f;
        return lo.x <= b.hi.x + E && b.lo.x <= hi.x + E && lo.y <= b.hi.y + E && b.lo.y <= hi.y + E &&
               lo.z <= b.hi.z + E && b.lo.z <= hi.z + E;
    }
};

// Consecutive faces of one piece within a batch, with their bounds in the piece's frame:
// a draw limited to part of the picture leaves out the runs that lie elsewhere. Small
// runs fit the body's curved panels closely; each run drawn may cost a draw call.
struct FaceRun {
    uint32_t faceStart = 0, faceCount = 0;  // in the batch's buffer
    uint32_t piece = 0;
    Box box;
};
constexpr uint32_t RUN_FACES = 32;

struct MaterialBatch {
    const ModelMeshContainer* container;  // whose effect and parameter block the batch draws with
    uint32_t material;
    uint32_t faceStart = 0, faceCount = 0;
    std::vector<FaceRun> runs;  // in the order of the batch's faces
};

struct ModelBatches {
    std::vector<Piece> pieces;
    std::vector<MaterialBatch> batches;
    std::vector<MeshVertex> placed;  // the buffer's vertices, kept for the next placing
    std::unique_ptr<platform::MeshBuffers> buffers;
};

std::unordered_map<const CModel*, ModelBatches>& BatchTable() {
    static std::unordered_map<const CModel*, ModelBatches> table;
    return table;
}

// The containers the hierarchy walk draws, each with its frame's place in the root's space.
std::vector<Piece> BodyPieces(const CModel& model) {
    std::vector<Piece> pieces;
    // Each frame with the placement of its parent; the root's is undone, as the batches
    // are drawn with the root's matrices.
    std::vector<std::pair<const ModelFrame*, platform::Matrix>> pending;
    pending.emplace_back(model.m_pRoot, platform::MatrixIdentity());
    while (!pending.empty()) {
        auto [frame, parent] = pending.back();
        pending.pop_back();
        const platform::Matrix placement =
            frame == model.m_pRoot ? platform::MatrixIdentity() : frame->TransformationMatrix * parent;
        if (frame != model.m_pTailLights && !model.IsDeferred(*frame))
            for (const ModelMeshContainer* c = frame->pMeshContainer; c; c = c->pNextMeshContainer)
                if (FindDeviceData(*c)) pieces.push_back({c, placement, 0, frame});
        if (frame->pFrameFirstChild) pending.emplace_back(frame->pFrameFirstChild, placement);
        if (frame->pFrameSibling) pending.emplace_back(frame->pFrameSibling, parent);
    }
    return pieces;
}

// Materials that look the same: one effect, one texture, the same effect defaults.
std::string LookKey(const ModelMeshContainer& container, const ContainerDeviceData& data, uint32_t i) {
    std::string key = std::to_string(reinterpret_cast<uintptr_t>(data.ppEffects[i].get())) + "/" +
                      std::to_string(reinterpret_cast<uintptr_t>(data.ppTextures[i].get()));
    if (i < container.EffectInstances.size())
        for (const EffectDefault& d : container.EffectInstances[i].defaults) {
            key += "/" + d.paramName + "=";
            key.append(reinterpret_cast<const char*>(d.value.data()), d.value.size());
        }
    return key;
}

bool SamePlacement(const Piece& a, const Piece& b) {
    return std::memcmp(&a.placement, &b.placement, sizeof(platform::Matrix)) == 0;
}

bool SameContainers(const std::vector<Piece>& a, const std::vector<Piece>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const Piece& p, const Piece& q) { return p.container == q.container; });
}

void PlacePiece(ModelBatches& batches, const Piece& piece) {
    const std::vector<MeshVertex>& source = DrawnMesh(*piece.container).vertices;
    for (size_t v = 0; v < source.size(); ++v) {
        MeshVertex& out = batches.placed[piece.firstVertex + v];
        out.position = platform::TransformCoord(source[v].position, piece.placement);
        out.normal = platform::TransformNormal(source[v].normal, piece.placement);
        out.texcoord = source[v].texcoord;
    }
}

std::span<const uint8_t> VertexBytes(std::span<const MeshVertex> vertices) {
    const auto bytes = std::as_bytes(vertices);
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Places anew the pieces that moved against the root, and only them.
bool MovePieces(ModelBatches& batches, const std::vector<Piece>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        Piece& piece = batches.pieces[i];
        if (SamePlacement(piece, pieces[i])) continue;
        piece.placement = pieces[i].placement;
        PlacePiece(batches, piece);
        const size_t count = DrawnMesh(*piece.container).vertices.size();
        if (Failed(batches.buffers->UpdateVertices(
                piece.firstVertex, VertexBytes(std::span(batches.placed).subspan(piece.firstVertex, count)))))
            return false;
    }
    return true;
}

struct GatheredBatch {
    std::string look;
    std::vector<Box> boxes;  // one per draw it took
    std::vector<uint32_t> indices;
    std::vector<FaceRun> runs;  // faces counted from the batch's first

    bool Meets(const Box& box) const {
        return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.Meets(box); });
    }
};

// Gathers the pieces' faces into batches by look. A draw joins the last batch of its
// look only when no batch drawn since then reaches into its box: where surfaces touch,
// the later one must stay later, as the walk drew them, or their seams would change.
bool BuildBatches(ModelBatches& batches) {
    uint32_t vertexCount = 0;
    for (Piece& piece : batches.pieces) {
        piece.firstVertex = vertexCount;
        vertexCount += uint32_t(DrawnMesh(*piece.container).vertices.size());
    }
    batches.placed.resize(vertexCount);
    for (const Piece& piece : batches.pieces) PlacePiece(batches, piece);

    std::vector<GatheredBatch> gathered;
    for (uint32_t p = 0; p < batches.pieces.size(); ++p) {
        const Piece& piece = batches.pieces[p];
        const Mesh& mesh = DrawnMesh(*piece.container);
        const ContainerDeviceData& data = *FindDeviceData(*piece.container);
        for (uint32_t i = 0; i < piece.container->NumMaterials && i < mesh.attributeTable.size(); ++i) {
            const AttributeRange& range = mesh.attributeTable[i];
            if (range.faceCount == 0 || !data.ppEffects[i]) continue;
            Box box;
            for (uint32_t k = range.faceStart * 3; k < (range.faceStart + range.faceCount) * 3; ++k)
                box.Grow(batches.placed[piece.firstVertex + mesh.indices[k]].position);
            std::string look = LookKey(*piece.container, data, i);
            size_t target = gathered.size();
            for (size_t b = gathered.size(); b-- > 0;) {
                if (gathered[b].look == look) {
                    target = b;
                    break;
                }
                if (gathered[b].Meets(box)) break;
            }
            if (target == gathered.size()) {
                gathered.push_back({std::move(look), {}, {}, {}});
                batches.batches.push_back({piece.container, i, 0, 0, {}});
            }
            GatheredBatch& batch = gathered[target];
            batch.boxes.push_back(box);
            for (uint32_t f = range.faceStart; f < range.faceStart + range.faceCount; ++f) {
                if ((f - range.faceStart) % RUN_FACES == 0)
                    batch.runs.push_back({uint32_t(batch.indices.size() / 3), 0, p, {}});
                FaceRun& run = batch.runs.back();
                ++run.faceCount;
                for (uint32_t k = f * 3; k < f * 3 + 3; ++k) {
                    run.box.Grow(mesh.vertices[mesh.indices[k]].position);
                    batch.indices.push_back(mesh.indices[k] + piece.firstVertex);
                }
            }
        }
    }
    std::vector<uint32_t> indices;
    for (size_t b = 0; b < gathered.size(); ++b) {
        MaterialBatch& batch = batches.batches[b];
        batch.faceStart = uint32_t(indices.size() / 3);
        batch.faceCount = uint32_t(gathered[b].indices.size() / 3);
        batch.runs = std::move(gathered[b].runs);
        for (FaceRun& run : batch.runs) run.faceStart += batch.faceStart;
        indices.insert(indices.end(), gathered[b].indices.begin(), gathered[b].indices.end());
    }
    return Succeeded(platform::MeshBuffers::Create(*g_pVertexDeclaration, VertexBytes(batches.placed), indices,
                                                   batches.buffers));
}

// The model's batches with the parts where they are now; null when they cannot be made.
ModelBatches* CurrentBatches(const CModel& model) {
    if (!g_pVertexDeclaration) return nullptr;
    std::vector<Piece> pieces = BodyPieces(model);
    ModelBatches& batches = BatchTable()[&model];
    if (batches.buffers && SameContainers(batches.pieces, pieces) && MovePieces(batches, pieces)) return &batches;
    batches = ModelBatches{};
    batches.pieces = std::move(pieces);
    if (BuildBatches(batches)) return &batches;
    BatchTable().erase(&model);
    return nullptr;
}

using FaceRanges = std::vector<std::pair<uint32_t, uint32_t>>;  // first face, count

// The faces of a batch that the limits take, as ranges of consecutive runs: per area the
// runs that may cover it, or one list without areas. toClip holds each piece's matrix to
// clip space, taken whether its frame's body is drawn.
void FacesWithin(const MaterialBatch& batch, const std::vector<platform::Matrix>& toClip,
                 const std::vector<char>& taken, const DrawLimits& limits, std::vector<FaceRanges>& ranges) {
    ranges.resize(std::max<size_t>(limits.areas.size(), 1));
    for (FaceRanges& r : ranges) r.clear();
    const auto add = [](FaceRanges& r, const FaceRun& run) {
        if (!r.empty() && r.back().first + r.back().second == run.faceStart)
            r.back().second += run.faceCount;
        else
            r.emplace_back(run.faceStart, run.faceCount);
    };
    for (const FaceRun& run : batch.runs) {
        if (!taken[run.piece]) continue;
        if (limits.areas.empty()) {
            add(ranges[0], run);
            continue;
        }
        ScreenBounds screen{limits.width, limits.height};
        screen.Grow(run.box.lo, run.box.hi, toClip[run.piece]);
        const platform::PixelRect covered = screen.Rect();
        for (size_t a = 0; a < limits.areas.size(); ++a)
            if (platform::Overlap(covered, limits.areas[a])) add(ranges[a], run);
    }
}

// The body in one draw per look, with the root's matrices; with limits, each look once
// with only the runs of faces they take, in each area under its scissor.
bool DrawBodyBatched(const CModel& model, platform::Device& device, const DrawView& view, const DrawLimits* limits) {
    if (model.m_pRoot->pFrameSibling) return false;  // siblings of the root share no space with it
    ModelBatches* batches = CurrentBatches(model);
    if (!batches) return false;
    device.SetTransform(platform::TransformKind::World, model.m_pRoot->CombinedMatrix);
    SetFrameMatrices(*model.m_pRoot, view);
    // Each batch's faces lie in the buffers built with it, so its draws cannot fail.
    if (!limits) {
        for (const MaterialBatch& batch : batches->batches)
            DrawMaterial(*FindDeviceData(*batch.container), batch.material, device,
                         [&] { platform::IgnoreResult(batches->buffers->DrawFaces(batch.faceStart, batch.faceCount)); });
        return true;
    }
    // Kept from call to call: the frame draws without allocating.
    static std::vector<platform::Matrix> toClip;
    static std::vector<char> taken;
    static std::vector<FaceRanges> ranges;
    toClip.clear();
    taken.clear();
    const platform::Matrix rootToClip = model.m_pRoot->CombinedMatrix * view.viewProjection;
    for (const Piece& piece : batches->pieces) {
        toClip.push_back(piece.placement * rootToClip);
        taken.push_back(TakesBody(limits, *piece.frame));
    }
    for (const MaterialBatch& batch : batches->batches) {
        FacesWithin(batch, toClip, taken, *limits, ranges);
        if (std::all_of(ranges.begin(), ranges.end(), [](const FaceRanges& r) { return r.empty(); })) continue;
        DrawMaterial(*FindDeviceData(*batch.container), batch.material, device, [&] {
            for (size_t a = 0; a < ranges.size(); ++a) {
                if (ranges[a].empty()) continue;
                // Inside the pass's scene, so it cannot fail.
                if (!limits->areas.empty()) platform::IgnoreResult(device.SetScissorRect(&limits->areas[a]));
                for (const auto& [start, count] : ranges[a])
                    platform::IgnoreResult(batches->buffers->DrawFaces(start, count));
            }
        });
    }
    return true;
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

// The body container by container, material by material, in the hierarchy's walk.
void DrawBody(const CModel& model, platform::Device& device, const DrawView& view, const DrawLimits* limits) {
    WalkFrames(model.m_pRoot, [&](ModelFrame& frame) {
        if (&frame == model.m_pTailLights || model.IsDeferred(frame) || !TakesBody(limits, frame)) return;
        for (const ModelMeshContainer* c = frame.pMeshContainer; c; c = c->pNextMeshContainer)
            InAreas(frame, *c, device, view, limits, [&] { DrawContainer(frame, *c, device, view); });
    });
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

void ReleaseContainer(ModelMeshContainer& container) {
    DeviceTable().erase(&container);
    std::erase_if(BatchTable(), [&](const auto& entry) {
        const std::vector<Piece>& pieces = entry.second.pieces;
        return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.container == &container; });
    });
}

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
    g_HierarchyAllocator.m_fnBindContainer = BindContainer;
    g_HierarchyAllocator.m_fnReleaseContainer = ReleaseContainer;
    return Result::Ok;
}

void ReleaseDrawingResources() {
    BatchTable().clear();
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

platform::PixelRect ProjectedRect(const CModel& model, const platform::Matrix& viewProjection, int width, int height) {
    ScreenBounds screen{width, height};
    WalkFrames(model.m_pRoot, [&](ModelFrame& frame) {
        const platform::Matrix toClip = frame.CombinedMatrix * viewProjection;
        for (const ModelMeshContainer* c = frame.pMeshContainer; c; c = c->pNextMeshContainer)
            if (const auto* bounds = MeshBounds(*c)) screen.Grow(bounds->first, bounds->second, toClip);
    });
    return screen.Rect();
}

platform::PixelRect FrameRect(const ModelFrame& frame, const platform::Matrix& combined,
                              const platform::Matrix& viewProjection, int width, int height) {
    ScreenBounds screen{width, height};
    const platform::Matrix toClip = combined * viewProjection;
    for (const ModelMeshContainer* c = frame.pMeshContainer; c; c = c->pNextMeshContainer)
        if (const auto* bounds = MeshBounds(*c)) screen.Grow(bounds->first, bounds->second, toClip);
    return screen.Rect();
}

void DrawModel(const CModel& model, platform::Device& device, const DrawView& view, BodyDrawing body,
               const DrawLimits* limits) {
    if (!model.m_pRoot) return;
    ShareDeviceLights(device);
    if (body == BodyDrawing::PerContainer || !g_bUseEffects || !DrawBodyBatched(model, device, view, limits))
        DrawBody(model, device, view, limits);
    if (!model.m_apDeferred[0] || (limits && limits->parts == ModelParts::Still)) return;
    for (const ModelFrame* frame : model.m_apDeferred)
        if (frame) DrawDeferred(*frame, device, view, limits);
}

}  // namespace models
