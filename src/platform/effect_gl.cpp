// Effects on GL: each pass is one linked program; parameters are uniforms of the same
// names, uploaded at BeginPass and CommitChanges when their values changed since the
// program last saw them.
#include "platform/gl_api.h"

#include <cstring>
#include <tuple>

#include "platform/effect.h"
#include "platform/gl_program.h"
#include "platform/resource_cache.h"

namespace platform {
namespace {

// One counter serves all effects, so programs of different effects can compare the version of a
// pooled value. The first number handed out is 2, while a uniform's uploaded mark starts at 0 in
// Create, so each default counts as changed at a program's first upload.
uint64_t NextVersion() {
    static uint64_t version = 1;
    return ++version;
}

const char* GlslType(ParamType type) {
    switch (type) {
    case ParamType::Float: return "float";
    case ParamType::Float2: return "vec2";
    case ParamType::Float3: return "vec3";
    case ParamType::Float4: return "vec4";
    case ParamType::Float4x4: return "mat4";
    case ParamType::Int: return "int";
    case ParamType::Texture: return "sampler2D";
    case ParamType::CubeTexture: return "samplerCube";
    }
    return "float";
}

bool IsTexture(ParamType type) { return type == ParamType::Texture || type == ParamType::CubeTexture; }

// What an unset 2-D texture samples as: opaque white, so an untextured material shows
// its own colours. An unset cube samples black.
GLuint WhiteTexture() {
    static GLuint texture = 0;
    static void* owner = nullptr;
    if (!texture || owner != CurrentGlContext()) {
        const uint32_t white = 0xFFFFFFFF;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
        // The default minifying filter reads mipmaps; a texture with one level is complete only
        // when level 0 is declared the last.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        owner = CurrentGlContext();
    }
    return texture;
}

// Builds the text put in front of each shader body. #version has to come first, and the uniforms
// precede decl.common so that shared functions can use them. Both stages declare the full list. A
// Float4 named g_v with count 8 becomes "uniform vec4 g_v[8];".
std::string Prologue(const EffectDecl& decl, bool vertexStage) {
    std::string text = "#version 330 core\n";
    for (const ParamDecl& p : decl.params) {
        text += std::string("uniform ") + GlslType(p.type) + " " + p.name;
        if (p.count > 1) text += "[" + std::to_string(p.count) + "]";
        text += ";\n";
    }
    // Projected depth runs 0 … 1 in the program's matrices, -w … w in GL's clip space.
    text += "vec4 ToClip(vec4 p) { return vec4(p.x, p.y, 2.0 * p.z - p.w, p.w); }\n";
    if (vertexStage)
        text += "layout(location = 0) in vec3 aPosition;\nlayout(location = 1) in vec3 aNormal;\n"
                "layout(location = 2) in vec2 aTexcoord;\n";
    else
        text += "out vec4 oColor;\n";
    return text + decl.common + "\n";
}

GLenum BlendFactor(uint32_t value, GLenum fallback) {
    switch (value) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    default: return fallback;
    }
}

ParamValue DefaultValue(const ParamDecl& decl, const std::filesystem::path& folder) {
    ParamValue value;
    value.type = decl.type;
    value.count = decl.count;
    value.floats = decl.floats;
    value.version = NextVersion();
    if (!decl.textureFile.empty())
        value.texture = decl.type == ParamType::CubeTexture ? CreateCubeTextureFromFile(folder / decl.textureFile)
                                                            : CreateTextureFromFile(folder / decl.textureFile);
    return value;
}

using EffectKey = std::tuple<uintptr_t>;

// The key is the pool's address: the same file opened with another pool needs its own Effect,
// because its shared parameters point at other values.
CResourceCache<Effect, EffectKey>& EffectCache() {
    static CResourceCache<Effect, EffectKey> cache;
    return cache;
}

}  // namespace

// A pass's overrides win over the device's states but are not written back, so the next pass
// starts from the device's own values. States are set in their off form too, since GL keeps
// whatever the last pass left.
void ApplyRasterStates(const Device& device, const std::map<RenderState, uint32_t>* overrides) {
    auto state = [&](RenderState s) {
        if (overrides) {
            auto found = overrides->find(s);
            if (found != overrides->end()) return found->second;
        }
        return device.GetRenderState(s);
    };
    // Front faces wind clockwise on screen, as the program's meshes are made.
    glFrontFace(GL_CW);
    // The state names the winding to drop. Clockwise is the front, so dropping counterclockwise
    // faces is GL_BACK and dropping clockwise ones is GL_FRONT; any other value draws both sides.
    const uint32_t cull = state(RenderState::CullMode);
    if (cull == CULL_CLOCKWISE || cull == CULL_COUNTERCLOCKWISE) {
        glEnable(GL_CULL_FACE);
        glCullFace(cull == CULL_COUNTERCLOCKWISE ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (state(RenderState::DepthTest)) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(state(RenderState::DepthWrite) ? GL_TRUE : GL_FALSE);
    if (state(RenderState::AlphaBlend)) {
        glEnable(GL_BLEND);
        // The alpha channel keeps coverage for desktops that blend the picture: what is
        // drawn over something covers it at least as much as before.
        glBlendFuncSeparate(BlendFactor(state(RenderState::SourceBlend), GL_ONE),
                            BlendFactor(state(RenderState::DestinationBlend), GL_ZERO), GL_ONE,
                            GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

// The first declaration of a name creates the entry, and later ones get the same object or, if
// type or count differ, null. A new entry has just its type and count: the caller has to fill in
// the default when created is true.
std::shared_ptr<ParamValue> EffectPool::Share(const ParamDecl& decl, bool* created) {
    auto found = m_values.find(decl.name);
    *created = found == m_values.end();
    if (!*created)
        return found->second->type == decl.type && found->second->count == decl.count ? found->second : nullptr;
    auto value = std::make_shared<ParamValue>();
    value->type = decl.type;
    value->count = decl.count;
    m_values.emplace(decl.name, value);
    return value;
}

Effect::~Effect() {
    if (!HasContext()) return;
    for (Technique& t : m_techniques)
        for (Pass& p : t.passes)
            if (p.program.handle) glDeleteProgram(p.program.handle);
}

// Works on made and assigns effect at the very end, so a failure leaves the caller's pointer as it
// was, and made's destructor deletes the programs already linked. Uniforms and parameter blocks
// refer to m_parameters by index, so its order must not change afterwards.
Result Effect::Create(const EffectDecl& decl, const std::filesystem::path& folder, EffectPool* pool,
                      std::shared_ptr<Effect>& effect) {
    std::shared_ptr<Effect> made(new Effect());
    for (const ParamDecl& p : decl.params) {
        std::shared_ptr<ParamValue> value;
        if (p.shared && pool) {
            bool created = false;
            value = pool->Share(p, &created);
            if (!value) return Result::InvalidCall;
            // The first effect that brings a shared value gives it its default.
            if (created) *value = DefaultValue(p, folder);
        } else {
            value = std::make_shared<ParamValue>(DefaultValue(p, folder));
        }
        made->m_parameters.push_back({p, std::move(value)});
    }
    const std::string vertexPrologue = Prologue(decl, true), pixelPrologue = Prologue(decl, false);
    bool anyValid = false;
    for (const TechniqueDecl& t : decl.techniques) {
        // One pass that fails to link makes the whole technique invalid, but the effect can still
        // load as long as some technique is valid.
        Technique technique{t.name, true, {}};
        for (const PassDecl& p : t.passes) {
            Pass pass{p, {}};
            const std::string vertexSource = vertexPrologue + decl.vertexShaders.at(p.vertexShader);
            const std::string pixelSource = pixelPrologue + decl.pixelShaders.at(p.pixelShader);
            pass.program.handle = LinkGlProgram(vertexSource.c_str(), pixelSource.c_str());
            technique.valid = technique.valid && pass.program.handle != 0;
            // Units are numbered per program, counting just the textures it uses: if the second of
            // two textures is the only one in use, it gets unit 0. The same parameter can
            // therefore sit on different units in different passes.
            int unit = 0;
            for (size_t i = 0; pass.program.handle && i < made->m_parameters.size(); ++i) {
                const ParamDecl& param = made->m_parameters[i].decl;
                GLint location = glGetUniformLocation(pass.program.handle, param.name.c_str());
                if (location < 0) continue;
                pass.program.uniforms.push_back({int(i), location, IsTexture(param.type) ? unit++ : -1, 0});
            }
            technique.passes.push_back(std::move(pass));
        }
        anyValid = anyValid || technique.valid;
        made->m_techniques.push_back(std::move(technique));
    }
    if (glGetError() != GL_NO_ERROR || !anyValid) return Result::Fail;
    IgnoreResult(made->FindNextValidTechnique(NO_TECHNIQUE, made->m_current));  // one is valid, as checked above
    effect = std::move(made);
    return Result::Ok;
}

std::string_view Effect::TechniqueName(TechniqueHandle technique) const {
    if (technique < 0 || technique >= TechniqueCount()) return {};
    return m_techniques[size_t(technique)].name;
}

// Pass NO_TECHNIQUE to start from the first. With techniques 0 and 2 valid out of three, after = 0
// gives 2, and after = 2 gives NotFound with next set to NO_TECHNIQUE.
Result Effect::FindNextValidTechnique(TechniqueHandle after, TechniqueHandle& next) const {
    for (int t = std::max(after + 1, 0); t < TechniqueCount(); ++t)
        if (m_techniques[size_t(t)].valid) {
            next = t;
            return Result::Ok;
        }
    next = NO_TECHNIQUE;
    return Result::NotFound;
}

// Refused between Begin and End, because the active pass is an index into the current technique.
// An invalid technique is accepted here and turned down by Begin.
Result Effect::SetTechnique(TechniqueHandle technique) {
    if (technique < 0 || technique >= TechniqueCount() || m_begun) return Result::InvalidCall;
    m_current = technique;
    return Result::Ok;
}

Effect::Parameter* Effect::Find(std::string_view name) {
    for (Parameter& p : m_parameters)
        if (p.decl.name == name) return &p;
    return nullptr;
}

const Effect::Parameter* Effect::Find(std::string_view name) const {
    return const_cast<Effect*>(this)->Find(name);
}

std::optional<ParamType> Effect::ParameterType(std::string_view name) const {
    const Parameter* p = Find(name);
    return p ? std::optional(p->decl.type) : std::nullopt;
}

const ParamValue* Effect::Value(std::string_view name) const {
    const Parameter* p = Find(name);
    return p ? p->value.get() : nullptr;
}

// Keeps one entry per parameter, the latest value winning. The index comes from the address, so
// parameter must be an element of m_parameters. The whole value is copied, so after a partial
// array set the block also holds the elements that were not touched.
void Effect::Record(const Parameter& parameter) {
    if (!m_recording) return;
    const int index = int(&parameter - m_parameters.data());
    for (Recorded& r : *m_recording)
        if (r.first == index) {
            r.second = *parameter.value;
            return;
        }
    m_recording->emplace_back(index, *parameter.value);
}

// The numeric setters end here, where the type has to match exactly. Fewer floats than the storage
// holds are fine: 8 floats into a 32-float array change its first two vectors and leave the rest.
// The version moves on even when the numbers are the same. Record comes last so that it copies the
// new value.
Result Effect::Store(std::string_view name, ParamType type, std::span<const float> floats) {
    Parameter* p = Find(name);
    if (!p) return Result::NotFound;
    if (p->decl.type != type || floats.size() > p->value->floats.size()) return Result::InvalidCall;
    std::copy(floats.begin(), floats.end(), p->value->floats.begin());
    p->value->version = NextVersion();
    Record(*p);
    return Result::Ok;
}

Result Effect::SetMatrix(std::string_view name, const Matrix& value) {
    return Store(name, ParamType::Float4x4, std::span<const float>(&value.m[0][0], 16));
}

Result Effect::SetVector(std::string_view name, const Vector4& value) {
    const float v[4] = {value.x, value.y, value.z, value.w};
    return Store(name, ParamType::Float4, v);
}

Result Effect::SetVectorArray(std::string_view name, std::span<const Vector4> values) {
    std::vector<float> floats;
    for (const Vector4& v : values) floats.insert(floats.end(), {v.x, v.y, v.z, v.w});
    return Store(name, ParamType::Float4, floats);
}

Result Effect::SetFloat(std::string_view name, float value) { return Store(name, ParamType::Float, {&value, 1}); }

Result Effect::SetInt(std::string_view name, int value) {
    const float v = float(value);
    return Store(name, ParamType::Int, {&v, 1});
}

// Null is accepted and brings back the unset look that Upload supplies. The texture's kind has to
// fit the sampler type declared in the GLSL, so a cube on a 2-D parameter, or the reverse, is
// refused.
Result Effect::SetTexture(std::string_view name, std::shared_ptr<GpuTexture> texture) {
    Parameter* p = Find(name);
    if (!p) return Result::NotFound;
    if (!IsTexture(p->decl.type)) return Result::InvalidCall;
    const TextureKind wanted = p->decl.type == ParamType::CubeTexture ? TextureKind::Cube : TextureKind::Flat;
    if (texture && texture->Kind() != wanted) return Result::InvalidCall;
    p->value->texture = std::move(texture);
    p->value->version = NextVersion();
    Record(*p);
    return Result::Ok;
}

// Takes raw 4-byte words: 12 bytes set three floats, 6 bytes are refused. Int words are converted
// by value, so the word 5 becomes 5.0f; the other types are copied bit for bit. memcpy is used
// because the bytes need not be aligned.
Result Effect::SetValue(std::string_view name, std::span<const uint8_t> bytes) {
    Parameter* p = Find(name);
    if (!p) return Result::NotFound;
    if (IsTexture(p->decl.type) || bytes.size() % 4 != 0 || bytes.size() / 4 > p->value->floats.size())
        return Result::InvalidCall;
    std::vector<float> floats(bytes.size() / 4);
    for (size_t i = 0; i < floats.size(); ++i) {
        if (p->decl.type == ParamType::Int) {
            uint32_t word;
            std::memcpy(&word, bytes.data() + 4 * i, 4);
            floats[i] = float(int32_t(word));
        } else {
            std::memcpy(&floats[i], bytes.data() + 4 * i, 4);
        }
    }
    return Store(name, p->decl.type, floats);
}

// From here to EndParameterBlock each successful set is copied into the recording and also changes
// the live value at once. Recordings do not nest.
Result Effect::BeginParameterBlock() {
    if (m_recording) return Result::InvalidCall;
    m_recording.emplace();
    return Result::Ok;
}

ParameterBlockHandle Effect::EndParameterBlock() {
    if (!m_recording) return -1;
    m_blocks.push_back(std::move(*m_recording));
    m_recording.reset();
    return ParameterBlockHandle(m_blocks.size() - 1);
}

// Writes the recorded values back under new versions, so the next upload sends them. A pooled
// parameter changes for the other effects that share it too, and nothing is added to a recording
// that may be open.
Result Effect::ApplyParameterBlock(ParameterBlockHandle block) {
    if (block < 0 || size_t(block) >= m_blocks.size()) return Result::InvalidCall;
    for (const Recorded& r : m_blocks[size_t(block)]) {
        ParamValue& value = *m_parameters[size_t(r.first)].value;
        value.floats = r.second.floats;
        value.texture = r.second.texture;
        value.version = NextVersion();
    }
    return Result::Ok;
}

// Writes to the program in use, so glUseProgram must have come first. Numbers are sent when their
// version differs from the one this program last got; textures are bound each time, because other
// programs use the same units. Setting everything skips the version test.
void Effect::Upload(Program& program, bool everything) {
    for (Uniform& u : program.uniforms) {
        const ParamValue& value = *m_parameters[size_t(u.parameter)].value;
        if (u.textureUnit >= 0) {
            glActiveTexture(GL_TEXTURE0 + GLenum(u.textureUnit));
            const GLenum target = value.type == ParamType::CubeTexture ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
            const GLuint fallback = value.type == ParamType::CubeTexture ? 0 : WhiteTexture();
            glBindTexture(target, value.texture ? value.texture->Handle() : fallback);
            if (everything || u.uploaded != value.version) glUniform1i(u.location, u.textureUnit);
        } else if (everything || u.uploaded != value.version) {
            const float* f = value.floats.data();
            const GLsizei n = value.count;
            switch (value.type) {
            case ParamType::Float: glUniform1fv(u.location, n, f); break;
            case ParamType::Float2: glUniform2fv(u.location, n, f); break;
            case ParamType::Float3: glUniform3fv(u.location, n, f); break;
            case ParamType::Float4: glUniform4fv(u.location, n, f); break;
            // No transposition is needed: the matrices are made for row vectors, with translation
            // in m[3], so their rows read as GLSL columns give the matrix for M * v.
            case ParamType::Float4x4: glUniformMatrix4fv(u.location, n, GL_FALSE, f); break;
            case ParamType::Int: {
                // An int uniform does not accept glUniform1fv, so the stored floats are converted
                // first.
                std::vector<GLint> ints(f, f + n);
                glUniform1iv(u.location, n, ints.data());
                break;
            }
            default: break;
            }
        }
        u.uploaded = value.version;
    }
    glActiveTexture(GL_TEXTURE0);
}

// The calls run Begin, then BeginPass, CommitChanges as needed and EndPass for each pass, then
// End; one out of turn gets InvalidCall. The device is kept by pointer and read at each BeginPass,
// so it must outlive them.
Result Effect::Begin(Device& device, unsigned& passes) {
    if (m_begun || m_current == NO_TECHNIQUE || !m_techniques[size_t(m_current)].valid) return Result::InvalidCall;
    m_device = &device;
    m_begun = true;
    passes = unsigned(m_techniques[size_t(m_current)].passes.size());
    return Result::Ok;
}

Result Effect::BeginPass(unsigned pass) {
    if (!m_begun || m_activePass >= 0 || pass >= m_techniques[size_t(m_current)].passes.size())
        return Result::InvalidCall;
    m_activePass = int(pass);
    Pass& p = m_techniques[size_t(m_current)].passes[pass];
    glUseProgram(p.program.handle);
    ApplyRasterStates(*m_device, &p.decl.states);
    Upload(p.program, false);
    return Result::Ok;
}

// Values set after BeginPass reach GL through this call; without it a draw in the same pass still
// uses the old ones. Raster states are not applied again.
Result Effect::CommitChanges() {
    if (m_activePass < 0) return Result::InvalidCall;
    Upload(m_techniques[size_t(m_current)].passes[size_t(m_activePass)].program, false);
    return Result::Ok;
}

Result Effect::EndPass() {
    if (m_activePass < 0) return Result::InvalidCall;
    m_activePass = -1;
    return Result::Ok;
}

Result Effect::End() {
    if (!m_begun || m_activePass >= 0) return Result::InvalidCall;
    m_begun = false;
    glUseProgram(0);
    return Result::Ok;
}

// Files over 4 MiB (1 << 22 bytes) count as unreadable. Whether reading, parsing or building
// failed, the caller gets Fail and its pointer is left alone. The effect's texture files are
// sought relative to its own folder.
Result CreateEffectFromFile(const std::filesystem::path& path, EffectPool* pool, std::shared_ptr<Effect>& effect) {
    std::shared_ptr<Effect> made =
        EffectCache().Get(path, EffectKey{reinterpret_cast<uintptr_t>(pool)},
                          [pool](const std::filesystem::path& file, const EffectKey&) -> std::shared_ptr<Effect> {
                              std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(file, 1u << 22);
                              if (!bytes) return nullptr;
                              std::optional<EffectDecl> decl = ParseEffect(
                                  std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
                              std::shared_ptr<Effect> built;
                              if (!decl || Failed(Effect::Create(*decl, file.parent_path(), pool, built)))
                                  return nullptr;
                              return built;
                          });
    if (!made) return Result::Fail;
    effect = std::move(made);
    return Result::Ok;
}

void ClearEffectCache() { EffectCache().Clear(); }

}  // namespace platform
