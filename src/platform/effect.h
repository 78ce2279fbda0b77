// Effects: GLSL 330 shaders wrapped in a small file format of our own, with typed
// parameters and their defaults, techniques, and passes that carry render states.
//
//   // comment
//   shared float4x4 g_mWorldViewProjection;    shared: one value in the pool, by name
//   float4 g_vTint = {1, 1, 1, 1};
//   float4 g_avLight[4];                       arrays of float / float2 / float3 / float4
//   int g_nMode = 2;                           int and DWORD are the same
//   texture g_txScene = "scene.png";           a file next to the effect, or nothing
//   cube g_txEnvMap;                           a cube texture
//   common { GLSL }                            put in front of both stages
//   vertexshader NAME { GLSL with main() }     attributes: aPosition, aNormal, aTexcoord
//   pixelshader NAME { GLSL with main() }      writes oColor
//   technique NAME {
//       pass NAME { vertex = NAME; pixel = NAME; cull = none | cw | ccw;
//                   zenable = true; zwrite = true; alphablend = true;
//                   srcblend = srcalpha; destblend = invsrcalpha; }
//   }
//
// Every parameter is a uniform of its name in both stages. In the shaders `M * v`
// applies a matrix as the program's row-vector v × M, and ToClip(p) turns a projected
// position (depth 0 … 1) into GL's clip space. States a pass does not name come from
// the device.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/gpu_texture.h"
#include "platform/maths.h"
#include "platform/result.h"

namespace platform {

enum class ParamType { Float, Float2, Float3, Float4, Float4x4, Int, Texture, CubeTexture };

// Number of 32-bit values in one element of the type (0 for textures).
int ParamComponents(ParamType type);

struct ParamDecl {
    std::string name;
    ParamType type = ParamType::Float;
    int count = 1;  // array length
    bool shared = false;
    std::vector<float> floats;    // numeric default, count × components (ints as their values)
    std::string textureFile;      // texture default, relative to the effect's folder
};

struct PassDecl {
    std::string name;
    std::string vertexShader, pixelShader;
    // Render states the pass sets, in the device's terms.
    std::map<RenderState, uint32_t> states;
};

struct TechniqueDecl {
    std::string name;
    std::vector<PassDecl> passes;
};

struct EffectDecl {
    std::vector<ParamDecl> params;
    std::string common;
    std::map<std::string, std::string> vertexShaders, pixelShaders;
    std::vector<TechniqueDecl> techniques;
};

struct EffectParseError {
    int line = 0;
    std::string message;
};

// Reads the whole text; the first error ends it. Checks names: parameters and shaders
// unique, passes name declared shaders, defaults of the right size.
std::optional<EffectDecl> ParseEffect(std::string_view text, EffectParseError* error = nullptr);

// One parameter's value; textures are held while they are set.
struct ParamValue {
    ParamType type = ParamType::Float;
    int count = 1;
    std::vector<float> floats;  // ints are kept as their float values
    std::shared_ptr<GpuTexture> texture;
    uint64_t version = 1;       // grows on every change, so programs upload only what changed
};

// Values that effects created in the pool share by name.
class EffectPool {
public:
    // The pool's value for a shared declaration (*created tells whether it is new);
    // null when the name is taken by a declaration of another type or length.
    std::shared_ptr<ParamValue> Share(const ParamDecl& decl, bool* created);

private:
    std::map<std::string, std::shared_ptr<ParamValue>> m_values;
};

using TechniqueHandle = int;  // index into the techniques; -1 none
using ParameterBlockHandle = int;
constexpr TechniqueHandle NO_TECHNIQUE = -1;

class Effect {
public:
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Shaders are compiled here; a technique whose shaders do not build is invalid.
    // Fails when no technique is valid or a shared parameter clashes with the pool.
    // The first valid technique is the current one.
    static Result Create(const EffectDecl& decl, const std::filesystem::path& folder, EffectPool* pool,
                         std::shared_ptr<Effect>& effect);

    int TechniqueCount() const { return int(m_techniques.size()); }
    std::string_view TechniqueName(TechniqueHandle technique) const;
    // The first valid technique after `after` (NO_TECHNIQUE: from the start).
    Result FindNextValidTechnique(TechniqueHandle after, TechniqueHandle& next) const;
    Result SetTechnique(TechniqueHandle technique);
    TechniqueHandle CurrentTechnique() const { return m_current; }

    std::optional<ParamType> ParameterType(std::string_view name) const;
    // Each fails with NotFound for a name the effect does not declare and with
    // InvalidCall for a value of another type.
    Result SetMatrix(std::string_view name, const Matrix& value);
    Result SetVector(std::string_view name, const Vector4& value);
    Result SetVectorArray(std::string_view name, std::span<const Vector4> values);
    Result SetFloat(std::string_view name, float value);
    Result SetInt(std::string_view name, int value);
    Result SetTexture(std::string_view name, std::shared_ptr<GpuTexture> texture);
    // Raw 32-bit values (floats, or unsigned integers for an int parameter), as many as
    // the parameter holds or fewer.
    Result SetValue(std::string_view name, std::span<const uint8_t> bytes);
    const ParamValue* Value(std::string_view name) const;

    // Between these two, every successful set is also recorded in the block, which can
    // be applied later in one call.
    Result BeginParameterBlock();
    ParameterBlockHandle EndParameterBlock();
    Result ApplyParameterBlock(ParameterBlockHandle block);

    // The device's states fill in what the pass does not set.
    Result Begin(Device& device, unsigned& passes);
    Result BeginPass(unsigned pass);
    // Uploads values set since BeginPass.
    Result CommitChanges();
    Result EndPass();
    Result End();

private:
    struct Parameter {
        ParamDecl decl;
        std::shared_ptr<ParamValue> value;
    };
    struct Uniform {
        int parameter = 0;
        int location = -1;
        int textureUnit = -1;
        uint64_t uploaded = 0;
    };
    struct Program {
        unsigned handle = 0;
        std::vector<Uniform> uniforms;
    };
    struct Pass {
        PassDecl decl;
        Program program;
    };
    struct Technique {
        std::string name;
        bool valid = false;
        std::vector<Pass> passes;
    };
    using Recorded = std::pair<int, ParamValue>;

    Effect() = default;
    Parameter* Find(std::string_view name);
    const Parameter* Find(std::string_view name) const;
    Result Store(std::string_view name, ParamType type, std::span<const float> floats);
    void Record(const Parameter& parameter);
    void Upload(Program& program, bool everything);

    std::vector<Parameter> m_parameters;
    std::vector<Technique> m_techniques;
    TechniqueHandle m_current = NO_TECHNIQUE;
    std::vector<std::vector<Recorded>> m_blocks;
    std::optional<std::vector<Recorded>> m_recording;
    Device* m_device = nullptr;
    int m_activePass = -1;
    bool m_begun = false;
};

// Reads, parses and builds an effect file through the cache: every request for the
// same file and pool gets the same object. A missing file or a parse error fails.
Result CreateEffectFromFile(const std::filesystem::path& path, EffectPool* pool, std::shared_ptr<Effect>& effect);
void ClearEffectCache();

// Applies the device's cull, depth and blend states to GL, with the overrides on top;
// drawing calls it before every draw.
void ApplyRasterStates(const Device& device, const std::map<RenderState, uint32_t>* overrides = nullptr);

}  // namespace platform
