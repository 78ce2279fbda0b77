// libFuzzer entry for the whole model load, in each of the four models' roles: the parse,
// then CModel::Load's skinning preparation, special frames, numbering and root step.
// Whatever the input, the load either fails with no hierarchy or leaves a model whose
// tables point into its own hierarchy.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

#include "models/model.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

void Require(bool condition) {
    if (!condition) std::abort();
}

// The input goes through the real file path of the load, in a folder of our own.
const fs::path& InputFile() {
    static const fs::path file = [] {
        char folder[] = "/tmp/zephra-model-fuzz.XXXXXX";
        Require(mkdtemp(folder) != nullptr);
        static const fs::path made = folder;
        std::atexit([] { fs::remove_all(made); });
        return made / "zephra_6.X";
    }();
    return file;
}

void CheckModel(const models::CModel& model, int namedBefore) {
    std::unordered_set<const models::ModelFrame*> frames;
    models::WalkFrames(model.m_pRoot, [&](models::ModelFrame& frame) {
        frames.insert(&frame);
        for (const models::ModelMeshContainer* c = frame.pMeshContainer; c; c = c->pNextMeshContainer)
            if (c->pSkinInfo)
                Require(c->pSkinnedMesh && c->pSkinnedMesh->vertices.size() == c->MeshData.vertices.size());
    });
    Require(g_nNamedFrameCount >= namedBefore && g_nNamedFrameCount <= models::MAX_NAMED_FRAMES);
    for (int k = 0; k < models::MAX_NAMED_FRAMES; ++k) {
        const models::ModelFrame* named = model.m_apNamedFrames[k];
        Require((named != nullptr) == (k >= namedBefore && k < g_nNamedFrameCount));
        if (named) Require(frames.count(named) && !named->Name.empty());
    }
    if (model.m_pTailLights) Require(frames.count(model.m_pTailLights) != 0);
    for (const models::ModelFrame* deferred : model.m_apDeferred)
        if (deferred) Require(frames.count(deferred) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Require(platform::WriteFileBytes(InputFile(), {data, size}));
    // The role follows from the input, so that a run can be repeated from its file.
    g_nNextModelIndex = int(size % 4);
    // Some numbers already taken, as when the car is not the first model.
    g_nNamedFrameCount = int(size % 3);
    const int namedBefore = g_nNamedFrameCount;
    {
        models::CModel model;
        const platform::Result r = model.Load(InputFile());
        Require(platform::Succeeded(r) == (model.m_pRoot != nullptr));
        if (model.m_pRoot) CheckModel(model, namedBefore);
        models::UpdateCombinedMatrices(model.m_pRoot, nullptr);
    }
    Require(g_pPathMatrix == nullptr);  // it may not point into the model just destroyed
    return 0;
}
