/*
 * Turns an X file into a tree of frames with mesh containers, plus an optional animation
 * controller. LoadMeshHierarchyFromX reads the bytes; the in-memory variant parses them, reads the
 * animations, then has HierarchyBuilder walk the data objects and ask the caller's allocator for
 * frames and containers. Named objects are indexed first, so that references resolve wherever they
 * stand in the file. An object's numbers pass through a NumberReader, and a malformed object met
 * on the way fails the whole load. The part of the tree already linked is then freed through the
 * same allocator by FrameDestroy.
 */
#include "models/mesh_hierarchy.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "models/xfile_reader.h"
#include "platform/files.h"

namespace models {
namespace {

using platform::Result;

// Reads the flat numbers of one data object in template order; any read past
// the end, or a count that the remaining numbers cannot hold, fails the object.
// An object uses up exactly the numbers its template lays out (AtEnd): one more or
// one fewer would shift every number after it.
class NumberReader {
public:
    explicit NumberReader(const std::vector<double>& numbers) : m_numbers(numbers) {}

    std::size_t Remaining() const { return m_numbers.size() - m_pos; }
    bool AtEnd() const { return m_pos == m_numbers.size(); }

    bool Float(float& out) {
        if (m_pos >= m_numbers.size()) return false;
        double d = m_numbers[m_pos++];
        // Converting a double beyond float's range is undefined in C++, so such values become
        // infinities of the same sign: 1e300 turns into INFINITY. NaN is picked out first because
        // it would fall through both range tests. None of these fails the object.
        if (std::isnan(d)) out = NAN;
        else if (d > FLT_MAX) out = INFINITY;
        else if (d < -FLT_MAX) out = -INFINITY;
        else out = float(d);
        return true;
    }

    bool UInt(std::uint32_t& out) {
        if (m_pos >= m_numbers.size()) return false;
        double d = m_numbers[m_pos++];
        // The range test comes first because casting a negative or too large double to an unsigned
        // integer is undefined; written as a negation, it also turns NaN away. The round trip then
        // rejects fractions: 2.5 becomes 2 and no longer compares equal.
        if (!(d >= 0 && d <= 4294967295.0) || d != double(std::uint32_t(d))) return false;
        out = std::uint32_t(d);
        return true;
    }

    // A count of items of at least numbersPerItem numbers each.
    bool Count(std::uint32_t& out, std::size_t numbersPerItem) {
        // Callers resize to the count only after this test, so memory stays in proportion to the
        // numbers present: with 10 left and 3 per item, a count of 3 passes and 4 fails. Dividing
        // rather than multiplying cannot overflow. numbersPerItem must not be zero.
        return UInt(out) && std::size_t(out) <= Remaining() / numbersPerItem;
    }

    bool Vector3(platform::Vector3& v) { return Float(v.x) && Float(v.y) && Float(v.z); }

    bool Matrix(platform::Matrix& m) {
        for (auto& row : m.m)
            for (float& value : row)
                if (!Float(value)) return false;
        return true;
    }

    // Expects the number of polygons, then for each its corner count and that many indices, so 1 3
    // 0 1 2 is one triangle. The index values are not compared with the number of vertices here.
    bool Polygons(std::vector<std::vector<std::uint32_t>>& faces) {
        std::uint32_t count = 0;
        if (!Count(count, 1)) return false;
        faces.resize(count);
        for (std::vector<std::uint32_t>& face : faces) {
            std::uint32_t corners = 0;
            if (!Count(corners, 1)) return false;
            face.resize(corners);
            for (std::uint32_t& index : face)
                if (!UInt(index)) return false;
        }
        return true;
    }

private:
    const std::vector<double>& m_numbers;
    std::size_t m_pos = 0;
};

// Skin weights as the file gives them, on source positions.
struct SourceSkin {
    // Set by a skin header as well as by a set of weights, so a mesh with only one of the two
    // still gets a SkinInfo.
    bool bPresent = false;
    SkinInfo info;
};

// One mesh's parts, gathered before the allocator is asked for a container. ReadMaterial appends
// one entry each to materials and effects, so index i means the same material in both.
struct MeshRecord {
    SourceMesh source;
    std::vector<FileMaterial> materials;
    std::vector<EffectInstance> effects;
    SourceSkin skin;
};

// Holds references to the document and the allocator, and m_named holds views of the document's
// names, so both must outlive the builder and the document must not change meanwhile. The
// constructor fills the index that Resolve relies on.
class HierarchyBuilder {
public:
    HierarchyBuilder(const XDocument& doc, IAllocateHierarchy& allocator) : m_doc(doc), m_allocator(allocator) {
        for (const XDataObject& object : doc.objects) Index(object);
    }

    Result BuildRoot(ModelFrame** ppRoot) {
        // A named mesh that a reference points to is left to the place of that reference and is
        // not hung on the root as well. An unnamed one cannot be referenced, so it is taken from
        // the top level directly.
        std::unordered_set<std::string_view> referenced;
        for (const XDataObject& object : m_doc.objects) CollectReferences(object, referenced);
        std::vector<const XDataObject*> frames, meshes;
        for (const XDataObject& object : m_doc.objects) {
            if (object.type == "Frame") frames.push_back(&object);
            if (object.type == "Mesh" && (object.name.empty() || !referenced.contains(object.name)))
                meshes.push_back(&object);
        }
        if (frames.empty() && meshes.empty()) return Result::Fail;
        // A lone frame becomes the root itself. With several frames, or with loose meshes, an
        // unnamed root holds them: frames A and B give a root whose first child is A, with B as
        // A's sibling.
        if (frames.size() == 1 && meshes.empty()) return BuildFrame(*frames[0], 0, ppRoot);

        Result r = Create("", ppRoot);
        if (Failed(r)) return r;
        ModelMeshContainer** meshTail = &(*ppRoot)->pMeshContainer;
        for (const XDataObject* mesh : meshes)
            if (Failed(r = AddMesh(*mesh, meshTail))) return r;
        ModelFrame** childTail = &(*ppRoot)->pFrameFirstChild;
        for (const XDataObject* frame : frames) {
            r = BuildFrame(*frame, 1, childTail);
            if (*childTail) childTail = &(*childTail)->pFrameSibling;
            if (Failed(r)) return r;
        }
        return Result::Ok;
    }

    // An empty optional means a malformed animation object and fails the load; an optional holding
    // a null pointer means that the file has no animation sets. A repeated AnimTicksPerSecond
    // replaces the earlier value.
    std::optional<std::unique_ptr<AnimationController>> Animations() const {
        auto controller = std::make_unique<AnimationController>();
        for (const XDataObject& object : m_doc.objects) {
            if (object.type == "AnimTicksPerSecond") {
                NumberReader reader(object.numbers);
                if (!reader.UInt(controller->ticksPerSecond) || !reader.AtEnd()) return std::nullopt;
            } else if (object.type == "AnimationSet") {
                std::optional<AnimationSetRecord> set = AnimationSet(object);
                if (!set) return std::nullopt;
                controller->sets.push_back(std::move(*set));
            }
        }
        if (controller->sets.empty()) controller.reset();
        return controller;
    }

private:
    void Index(const XDataObject& object) {
        // try_emplace leaves an existing entry alone, so the first object of a name wins over
        // later ones.
        if (!object.bReference && !object.name.empty()) m_named.try_emplace(object.name, &object);
        for (const XDataObject& child : object.children) Index(child);
    }

    static void CollectReferences(const XDataObject& object, std::unordered_set<std::string_view>& out) {
        for (const XDataObject& child : object.children) {
            if (child.bReference) out.insert(child.name);
            else CollectReferences(child, out);
        }
    }

    // Gives the object itself or, for a reference, the object indexed under its name. Null means
    // that no object has the name, which the callers treat as a failure.
    const XDataObject* Resolve(const XDataObject& object) const {
        if (!object.bReference) return &object;
        auto it = m_named.find(object.name);
        return it == m_named.end() ? nullptr : it->second;
    }

    Result Create(const std::string& name, ModelFrame** out) {
        Result r = m_allocator.CreateFrame(name, out);
        // Success without a frame counts as a failure, since the callers go on to dereference
        // *out.
        if (Succeeded(r) && !*out) r = Result::Fail;
        return r;
    }

    // The new frame is linked to *out before its content is read, so that a
    // failure part-way leaves everything reachable for the caller to free.
    Result BuildFrame(const XDataObject& object, int depth, ModelFrame** out) {
        // The depth limit bounds the recursion here, and with it how deep FrameDestroy later
        // descends into children. A frame's content lies in its child objects, so loose numbers
        // make it malformed.
        if (depth > MAX_OBJECT_DEPTH || !object.numbers.empty()) return Result::Fail;
        Result r = Create(object.name, out);
        if (Failed(r)) return r;
        ModelFrame* frame = *out;
        // Both tails hold the address of the next empty link, first the one in this frame and
        // later the one in the last item added. Appending thus keeps file order without walking
        // the list.
        ModelFrame** childTail = &frame->pFrameFirstChild;
        ModelMeshContainer** meshTail = &frame->pMeshContainer;
        for (const XDataObject& child : object.children) {
            const XDataObject* target = Resolve(child);
            if (!target) return Result::Fail;
            // Matrices and child frames are taken only where they are written out. Following a
            // frame reference could make a frame its own ancestor. A mesh reference is followed,
            // and each one builds a container of its own.
            if (target->type == "FrameTransformMatrix" && !child.bReference) {
                NumberReader reader(target->numbers);
                if (!reader.Matrix(frame->TransformationMatrix) || !reader.AtEnd()) return Result::Fail;
            } else if (target->type == "Frame" && !child.bReference) {
                r = BuildFrame(*target, depth + 1, childTail);
                if (*childTail) childTail = &(*childTail)->pFrameSibling;
                if (Failed(r)) return r;
            } else if (target->type == "Mesh") {
                if (Failed(r = AddMesh(*target, meshTail))) return r;
            }
        }
        return Result::Ok;
    }

    // Reads, builds and hands over one mesh. tail refers to the caller's own pointer and moves on
    // only after success, so the next call appends behind this container. The order matters:
    // RemapSkin needs the vertex origins that BuildMesh produces, and the adjacency must match the
    // built mesh rather than the source.
    Result AddMesh(const XDataObject& object, ModelMeshContainer**& tail) {
        MeshRecord record;
        if (!ReadMesh(object, record)) return Result::Fail;
        std::optional<BuiltMesh> built = BuildMesh(record.source);
        if (!built) return Result::Fail;
        std::shared_ptr<const SkinInfo> skin;
        if (record.skin.bPresent)
            skin = RemapSkin(std::move(record.skin.info), *built, record.source.positions.size());
        std::vector<std::uint32_t> adjacency = GenerateAdjacency(built->mesh);
        ModelMeshContainer* container = nullptr;
        Result r = m_allocator.CreateMeshContainer(object.name, built->mesh, record.materials, record.effects,
                                                   adjacency, skin, &container);
        if (Failed(r)) return r;
        if (!container) return Result::Fail;
        *tail = container;
        tail = &container->pNextMeshContainer;
        return Result::Ok;
    }

    bool ReadMesh(const XDataObject& object, MeshRecord& record) const {
        SourceMesh& s = record.source;
        NumberReader reader(object.numbers);
        std::uint32_t count = 0;
        if (!reader.Count(count, 3)) return false;
        s.positions.resize(count);
        for (platform::Vector3& p : s.positions)
            if (!reader.Vector3(p)) return false;
        if (!reader.Polygons(s.faces) || !reader.AtEnd()) return false;
        // The children come after the mesh's own numbers because ReadMaterialList needs the face
        // count and ReadSkinWeights the position count. Types not named here are passed over.
        for (const XDataObject& child : object.children) {
            const XDataObject* target = Resolve(child);
            if (!target) return false;
            bool ok = true;
            if (target->type == "MeshNormals") ok = ReadNormals(*target, s);
            else if (target->type == "MeshTextureCoords") ok = ReadTexcoords(*target, s);
            else if (target->type == "MeshMaterialList") ok = ReadMaterialList(*target, record);
            else if (target->type == "VertexDuplicationIndices") ok = ReadDuplicationIndices(*target, s);
            else if (target->type == "XSkinMeshHeader") ok = ReadSkinHeader(*target, record.skin);
            else if (target->type == "SkinWeights") ok = ReadSkinWeights(*target, s, record.skin);
            if (!ok) return false;
        }
        return true;
    }

    static bool ReadNormals(const XDataObject& object, SourceMesh& s) {
        NumberReader reader(object.numbers);
        std::uint32_t count = 0;
        if (!reader.Count(count, 3)) return false;
        s.normals.resize(count);
        for (platform::Vector3& n : s.normals)
            if (!reader.Vector3(n)) return false;
        return reader.Polygons(s.normalFaces) && reader.AtEnd();
    }

    static bool ReadTexcoords(const XDataObject& object, SourceMesh& s) {
        NumberReader reader(object.numbers);
        std::uint32_t count = 0;
        if (!reader.Count(count, 2)) return false;
        s.texcoords.resize(count);
        for (platform::Vector2& t : s.texcoords)
            if (!reader.Float(t.x) || !reader.Float(t.y)) return false;
        return reader.AtEnd();
    }

    static bool ReadDuplicationIndices(const XDataObject& object, SourceMesh& s) {
        NumberReader reader(object.numbers);
        std::uint32_t count = 0, originals = 0;
        // The second number is read only to step over it. Count would not do for the first,
        // because it would test before the second is taken: 3 3 0 1 has three numbers left at that
        // point, yet holds only two indices.
        if (!reader.UInt(count) || !reader.UInt(originals) || count > reader.Remaining()) return false;
        s.duplicationIndices.resize(count);
        for (std::uint32_t& index : s.duplicationIndices)
            if (!reader.UInt(index)) return false;
        return reader.AtEnd();
    }

    bool ReadMaterialList(const XDataObject& object, MeshRecord& record) const {
        SourceMesh& s = record.source;
        NumberReader reader(object.numbers);
        std::uint32_t materialCount = 0, indexCount = 0;
        if (!reader.UInt(materialCount) || !reader.Count(indexCount, 1)) return false;
        // Fewer indices than faces: the last one holds for the remaining faces.
        s.faceMaterials.assign(s.faces.size(), 0);
        for (std::uint32_t i = 0; i < indexCount; ++i) {
            std::uint32_t material = 0;
            if (!reader.UInt(material)) return false;
            // Indices beyond the last face are still read, so that AtEnd can hold, but their
            // values are dropped.
            if (i < s.faceMaterials.size()) s.faceMaterials[i] = material;
        }
        if (!reader.AtEnd()) return false;
        // With 5 faces and the indices 2 0, faces 2 to 4 take 0 as well. With no indices the loop
        // is skipped, which keeps indexCount - 1 from wrapping and leaves the faces on material 0.
        for (std::size_t i = indexCount; indexCount > 0 && i < s.faceMaterials.size(); ++i)
            s.faceMaterials[i] = s.faceMaterials[indexCount - 1];
        for (const XDataObject& child : object.children) {
            const XDataObject* target = Resolve(child);
            if (!target) return false;
            // Materials beyond the declared count are skipped unread, while too few make the
            // comparison at the end fail.
            if (target->type != "Material" || record.materials.size() == materialCount) continue;
            if (!ReadMaterial(*target, record)) return false;
        }
        s.materialCount = materialCount;
        return record.materials.size() == materialCount;
    }

    bool ReadMaterial(const XDataObject& object, MeshRecord& record) const {
        NumberReader reader(object.numbers);
        FileMaterial material;
        MaterialColors& c = material.MatD3D;
        // Eleven numbers in file order: four of diffuse, the power, three of specular and three of
        // emissive. The order of the operands is the order of reading, so they must not be
        // rearranged.
        if (!reader.Float(c.Diffuse.r) || !reader.Float(c.Diffuse.g) || !reader.Float(c.Diffuse.b) ||
            !reader.Float(c.Diffuse.a) || !reader.Float(c.Power) || !reader.Float(c.Specular.r) ||
            !reader.Float(c.Specular.g) || !reader.Float(c.Specular.b) || !reader.Float(c.Emissive.r) ||
            !reader.Float(c.Emissive.g) || !reader.Float(c.Emissive.b) || !reader.AtEnd())
            return false;
        EffectInstance effect;
        for (const XDataObject& child : object.children) {
            const XDataObject* target = Resolve(child);
            if (!target) return false;
            if (target->type == "TextureFilename" || target->type == "TextureFileName") {
                if (target->strings.empty() || !target->numbers.empty()) return false;
                material.textureFilename = target->strings[0];
            } else if (target->type == "EffectInstance") {
                if (!ReadEffectInstance(*target, effect)) return false;
            }
        }
        record.materials.push_back(std::move(material));
        record.effects.push_back(std::move(effect));
        return true;
    }

    // Keeps each parameter as a name and raw bytes: four for a DWord, four per float, and a
    // string's characters with a closing zero, so that "ab" takes three. References and other
    // types are ignored.
    static bool ReadEffectInstance(const XDataObject& object, EffectInstance& effect) {
        if (object.strings.empty() || !object.numbers.empty()) return false;
        effect.effectFilename = object.strings[0];
        for (const XDataObject& child : object.children) {
            if (child.bReference) continue;
            EffectDefault value;
            NumberReader reader(child.numbers);
            if (child.type == "EffectParamDWord") {
                std::uint32_t dword = 0;
                if (child.strings.empty() || !reader.UInt(dword) || !reader.AtEnd()) return false;
                value.type = EffectDefaultType::DWord;
                value.value.resize(4);
                std::memcpy(value.value.data(), &dword, 4);
            } else if (child.type == "EffectParamFloats") {
                std::uint32_t count = 0;
                if (child.strings.empty() || !reader.Count(count, 1)) return false;
                value.type = EffectDefaultType::Floats;
                value.value.resize(std::size_t(count) * 4);
                for (std::uint32_t i = 0; i < count; ++i) {
                    float f = 0;
                    // Count has already made sure that enough numbers are left, so the result
                    // needs no test.
                    reader.Float(f);
                    std::memcpy(value.value.data() + 4 * i, &f, 4);
                }
                if (!reader.AtEnd()) return false;
            } else if (child.type == "EffectParamString") {
                if (child.strings.size() < 2 || !child.numbers.empty()) return false;
                value.type = EffectDefaultType::String;
                value.value.assign(child.strings[1].begin(), child.strings[1].end());
                value.value.push_back(0);
            } else {
                continue;
            }
            value.paramName = child.strings[0];
            effect.defaults.push_back(std::move(value));
        }
        return true;
    }

    static bool ReadSkinHeader(const XDataObject& object, SourceSkin& skin) {
        NumberReader reader(object.numbers);
        std::uint32_t bones = 0;
        skin.bPresent = true;
        // The bone count is read so that the numbers come out even, but it is not kept: the bones
        // come from the SkinWeights objects.
        return reader.UInt(skin.info.maxVertexInfluences) && reader.UInt(skin.info.maxFaceInfluences) &&
               reader.UInt(bones) && reader.AtEnd();
    }

    // A weight on a vertex the mesh does not have makes the mesh unusable.
    static bool ReadSkinWeights(const XDataObject& object, const SourceMesh& s, SourceSkin& skin) {
        NumberReader reader(object.numbers);
        SkinBone bone;
        std::uint32_t count = 0;
        // For n vertices the object holds 1 + 2n + 16 numbers: the count, the indices, the
        // weights, then the offset matrix. Two vertices make 21.
        if (object.strings.empty() || !reader.Count(count, 2)) return false;
        bone.name = object.strings[0];
        bone.vertices.resize(count);
        bone.weights.resize(count);
        for (std::uint32_t& v : bone.vertices)
            if (!reader.UInt(v) || v >= s.positions.size()) return false;
        for (float& w : bone.weights)
            if (!reader.Float(w)) return false;
        if (!reader.Matrix(bone.offset) || !reader.AtEnd()) return false;
        skin.bPresent = true;
        skin.info.bones.push_back(std::move(bone));
        return true;
    }

    // A vertex that one bone names twice keeps one entry with the sum of its weights:
    // blending is linear in the weights, so the skinned mesh is the same, and the
    // copies split off the vertex join once rather than once per mention, which a
    // small hostile file could multiply into gigabytes.
    static void MergeRepeatedVertices(SkinBone& bone, std::uint32_t boneIndex, std::vector<std::uint32_t>& lastBone,
                                      std::vector<std::uint32_t>& entry) {
        // lastBone[v] names the bone that last used v and entry[v] its slot there, so neither
        // array needs clearing between bones. Vertices 4 7 4 with weights 0.5 1 0.25 become 4 7
        // with 0.75 1. Entries slide down in place, which works because kept never exceeds i.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < bone.vertices.size(); ++i) {
            std::uint32_t v = bone.vertices[i];
            if (lastBone[v] == boneIndex) {
                bone.weights[entry[v]] += bone.weights[i];
                continue;
            }
            lastBone[v] = boneIndex;
            entry[v] = std::uint32_t(kept);
            bone.vertices[kept] = v;
            bone.weights[kept] = bone.weights[i];
            ++kept;
        }
        bone.vertices.resize(kept);
        bone.weights.resize(kept);
    }

    // Gives the vertices that BuildMesh split off the weights of their source position. It relies
    // on the first vertices being the source positions in order, with copies behind them: with 4
    // positions and vertexOrigin[4] equal to 1, a bone that names vertex 1 also gets vertex 4 at
    // the same weight.
    static std::shared_ptr<const SkinInfo> RemapSkin(SkinInfo info, const BuiltMesh& built, std::size_t positions) {
        std::vector<std::vector<std::uint32_t>> copies(positions);
        for (std::size_t v = positions; v < built.vertexOrigin.size(); ++v)
            copies[built.vertexOrigin[v]].push_back(std::uint32_t(v));
        // The start value stands for no bone yet; 0 would be mistaken for the first bone.
        std::vector<std::uint32_t> lastBone(positions, 0xFFFFFFFFu), entry(positions);
        for (std::uint32_t b = 0; b < info.bones.size(); ++b) {
            SkinBone& bone = info.bones[b];
            MergeRepeatedVertices(bone, b, lastBone, entry);
            // The size is taken before the loop because copies are appended to the same vector,
            // and a copy's number would index past the end of copies.
            std::size_t original = bone.vertices.size();
            for (std::size_t i = 0; i < original; ++i) {
                for (std::uint32_t copy : copies[bone.vertices[i]]) {
                    bone.vertices.push_back(copy);
                    bone.weights.push_back(bone.weights[i]);
                }
            }
        }
        return std::make_shared<const SkinInfo>(std::move(info));
    }

    std::optional<AnimationSetRecord> AnimationSet(const XDataObject& object) const {
        if (!object.numbers.empty()) return std::nullopt;
        AnimationSetRecord set;
        set.name = object.name;
        for (const XDataObject& child : object.children) {
            if (child.bReference || child.type != "Animation") continue;
            if (!child.numbers.empty()) return std::nullopt;
            AnimationRecord animation;
            animation.name = child.name;
            for (const XDataObject& part : child.children) {
                if (part.bReference) {
                    // The reference is not resolved: only its name is kept, and of several the
                    // last one stands.
                    animation.frameName = part.name;
                } else if (part.type == "AnimationKey") {
                    std::optional<AnimationKeyRecord> key = AnimationKey(part);
                    if (!key) return std::nullopt;
                    animation.keys.push_back(std::move(*key));
                }
            }
            set.animations.push_back(std::move(animation));
        }
        return set;
    }

    static std::optional<AnimationKeyRecord> AnimationKey(const XDataObject& object) {
        NumberReader reader(object.numbers);
        AnimationKeyRecord record;
        std::uint32_t count = 0;
        if (!reader.UInt(record.keyType)) return std::nullopt;
        std::uint32_t perKey = ValuesPerKey(record.keyType);
        // A key takes its time, a value count and perKey values, so type 0 needs 6 numbers per
        // key. An unknown type gives a perKey of 0 and is refused here.
        if (perKey == 0 || !reader.Count(count, 2 + perKey)) return std::nullopt;
        record.times.resize(count);
        record.values.resize(std::size_t(count) * perKey);
        float* values = record.values.data();
        for (std::uint32_t& time : record.times) {
            std::uint32_t valueCount = 0;
            if (!reader.UInt(time) || !reader.UInt(valueCount) || valueCount != perKey) return std::nullopt;
            for (std::uint32_t i = 0; i < perKey; ++i) reader.Float(*values++);
        }
        if (!reader.AtEnd()) return std::nullopt;
        return record;
    }

    const XDocument& m_doc;
    IAllocateHierarchy& m_allocator;
    std::unordered_map<std::string_view, const XDataObject*> m_named;
};

}  // namespace

std::uint32_t ValuesPerKey(std::uint32_t keyType) {
    switch (keyType) {
    case 0: return 4;
    case 1:
    case 2: return 3;
    case 3:
    case 4: return 16;
    default: return 0;
    }
}

// The values lie end to end, so for type 1 key 2 covers indices 6 to 8. subspan does not check its
// range, so key must be below the number of keys.
std::span<const float> KeyValues(const AnimationKeyRecord& record, std::size_t key) {
    std::size_t perKey = ValuesPerKey(record.keyType);
    return std::span<const float>(record.values).subspan(key * perKey, perKey);
}

Result LoadMeshHierarchyFromXInMemory(std::span<const std::uint8_t> bytes, IAllocateHierarchy& allocator,
                                      ModelFrame** ppRoot, std::unique_ptr<AnimationController>* pAnimController) {
    *ppRoot = nullptr;
    if (pAnimController) pAnimController->reset();
    std::optional<XDocument> doc = ParseXFile(bytes);
    if (!doc) return Result::Fail;
    HierarchyBuilder builder(*doc, allocator);
    // The animations are read before the frames, so a bad one fails the load while there is no
    // tree to free.
    std::optional<std::unique_ptr<AnimationController>> animations = builder.Animations();
    if (!animations) return Result::Fail;
    Result r = builder.BuildRoot(ppRoot);
    if (Failed(r)) {
        // *ppRoot may still be null here, which FrameDestroy takes as nothing to do. It is cleared
        // afterwards so that the caller is not left with a freed root.
        FrameDestroy(*ppRoot, allocator);
        *ppRoot = nullptr;
        return r;
    }
    if (pAnimController) *pAnimController = std::move(*animations);
    return Result::Ok;
}

Result LoadMeshHierarchyFromX(const std::filesystem::path& path, IAllocateHierarchy& allocator,
                              ModelFrame** ppRoot, std::unique_ptr<AnimationController>* pAnimController) {
    *ppRoot = nullptr;
    if (pAnimController) pAnimController->reset();
    // Only a regular file: a FIFO in the model's place must not hold up start-up.
    std::optional<std::vector<std::uint8_t>> bytes = platform::ReadFileBytes(path, MAX_FILE_BYTES);
    // A failure to get the bytes is reported as NotFound, whereas bytes that do not parse give
    // Fail.
    if (!bytes) return Result::NotFound;
    return LoadMeshHierarchyFromXInMemory(*bytes, allocator, ppRoot, pAnimController);
}

void FrameDestroy(ModelFrame* pFrame, IAllocateHierarchy& allocator) {
    // Siblings iteratively, children recursively: a long sibling chain costs no stack.
    while (pFrame) {
        // Links are read before the object that holds them is destroyed, and a frame's children
        // and containers go before the frame itself.
        ModelFrame* next = pFrame->pFrameSibling;
        FrameDestroy(pFrame->pFrameFirstChild, allocator);
        for (ModelMeshContainer* container = pFrame->pMeshContainer; container;) {
            ModelMeshContainer* nextContainer = container->pNextMeshContainer;
            // Teardown goes on whatever an allocator reports: there is nothing to undo.
            platform::IgnoreResult(allocator.DestroyMeshContainer(container));
            container = nextContainer;
        }
        platform::IgnoreResult(allocator.DestroyFrame(pFrame));
        pFrame = next;
    }
}

}  // namespace models
