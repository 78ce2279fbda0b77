// The fuzzers' own seeds stay useful: each is under the fuzzers' 64 KiB input cap, loads
// as the car, and carries what the larger sample files only have beyond the cap.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "models/model.h"

namespace models {
namespace {

namespace fs = std::filesystem;

const fs::path SEEDS = fs::path(ZEPHRA_SOURCE_DIR) / "tests/models/fuzz_seeds";

struct Loaded {
    std::set<std::uint32_t> keyTypes;
    bool skinned = false;
    bool tailLights = false, pathMatrix = false, deferred = false;
};

// Loads the file in the car's role and returns plain facts about it, since the model and its
// frames are destroyed on return.
Loaded LoadAsCar(const fs::path& file) {
    g_nNextModelIndex = 0;  // the car
    g_nNamedFrameCount = 0;
    // Cleared so that a non-null pointer after the load comes from this file and not from an
    // earlier one.
    g_pPathMatrix = nullptr;
    CModel model;
    Loaded loaded;
    EXPECT_EQ(model.Load(file), platform::Result::Ok) << file;
    // A failed load returns the defaults, so the test's expectations fail without a null root
    // being followed.
    if (!model.m_pRoot) return loaded;
    if (model.m_pAnimController)
        for (const AnimationSetRecord& set : model.m_pAnimController->sets)
            for (const AnimationRecord& animation : set.animations)
                for (const AnimationKeyRecord& key : animation.keys) loaded.keyTypes.insert(key.keyType);
    WalkFrames(model.m_pRoot, [&](ModelFrame& frame) {
        if (frame.pMeshContainer && frame.pMeshContainer->pSkinnedMesh) loaded.skinned = true;
    });
    loaded.tailLights = model.m_pTailLights != nullptr;
    loaded.pathMatrix = g_pPathMatrix != nullptr;
    // Entries may be null; one that is not sets the flag, and it stays set.
    for (const ModelFrame* frame : model.m_apDeferred) loaded.deferred = loaded.deferred || frame;
    return loaded;
}

TEST(FuzzSeeds, ReachAnimationKeysSkinningAndSpecialFramesUnderTheCap) {
    for (const fs::directory_entry& seed : fs::directory_iterator(SEEDS))
        EXPECT_LE(seed.file_size(), 65536u) << seed.path();
    const Loaded skinned = LoadAsCar(SEEDS / "skinned_animated.x");
    // The sets are compared whole, so an unexpected key type fails the test just as a missing one
    // does.
    EXPECT_EQ(skinned.keyTypes, (std::set<std::uint32_t>{0, 1, 2, 4}));
    EXPECT_TRUE(skinned.skinned);
    EXPECT_TRUE(skinned.tailLights);
    const Loaded special = LoadAsCar(SEEDS / "car_frames_animated.x");
    EXPECT_EQ(special.keyTypes, (std::set<std::uint32_t>{0}));
    EXPECT_TRUE(special.pathMatrix);
    EXPECT_TRUE(special.deferred);
}

}  // namespace
}  // namespace models
