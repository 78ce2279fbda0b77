// libFuzzer entry for the animation file readers, one kind per build (ZEPHRA_PACKED_FUZZ
// picks the packed reader). Whatever is read must be a library the player and the
// writers can use: slots refer to poses of the library, names are short enough, and the
// file written from it reads back to the same records, whatever its numbers. With ZEPHRA_FUZZ_SEEDS naming a
// folder, the product's start-up file in that kind is written there first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "animation/animation_files.h"
#include "animation/animation_system.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// The records' identities: names, identifiers and which pose each slot shows.
std::wstring Summary(const CAnimationSystem& system) {
    std::wstring summary;
    for (const auto& pose : system.m_Poses) summary += std::wstring(pose->m_szName) + L":" + std::to_wstring(pose->m_nId) + L";";
    for (const auto& animation : system.m_Animations) {
        summary += std::wstring(animation->m_szName) + L":" + std::to_wstring(animation->m_nId) + L"[";
        for (const CPoseSlot& slot : animation->m_aSlots) summary += std::to_wstring(slot.m_nPoseId) + (slot.m_pPose ? L"+" : L"-");
        summary += L"]";
    }
    return summary;
}

void CheckLibrary(const CAnimationSystem& system) {
    for (const auto& pose : system.m_Poses) Require(std::wcslen(pose->m_szName) <= READ_NAME_LENGTH);
    for (const auto& animation : system.m_Animations) {
        Require(std::wcslen(animation->m_szName) <= READ_NAME_LENGTH);
        for (const CPoseSlot& slot : animation->m_aSlots)
            Require(!slot.m_pPose || slot.m_pPose == system.FindPose(slot.m_nPoseId));
    }
}

#ifdef ZEPHRA_PACKED_FUZZ
std::string Written(const CAnimationSystem& system) { return PackedBytes(system); }
LoadResult Read(CAnimationSystem& system, std::string_view bytes) {
    return ReadPackedBytes(system, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}
#else
std::string Written(const CAnimationSystem& system) { return MarkupText(system); }
LoadResult Read(CAnimationSystem& system, std::string_view text) { return ReadMarkupText(system, text); }
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = std::getenv("ZEPHRA_FUZZ_SEEDS");
    if (!folder) return 0;
    CAnimationSystem system;
    LoadMarkup(system, std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets" / STARTUP_ANIMATION_FILE);
    std::filesystem::create_directories(folder);
    std::ofstream(std::filesystem::path(folder) / "start_up", std::ios::binary) << Written(system);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CAnimationSystem system;
    Read(system, std::string_view(reinterpret_cast<const char*>(data), size));
    CheckLibrary(system);
    // The player never leaves its segments on what was read.
    if (!system.m_Animations.empty()) {
        g_pCurrentAnimation = system.m_Animations.front().get();
        system.SetPreviewRange(*g_pCurrentAnimation);
        system.Play();
        for (int i = 0; i < 20; ++i) system.UpdatePreview(0.1f);
        system.StepForward();
        system.Seek(1.0f);
        system.StepBack();
        Require(system.m_nSegment <= 14);
    }
    // Whatever was read, also a library read from nothing, is written whole.
    CAnimationSystem again;
    Require(Read(again, Written(system)) == LoadResult::Loaded);
    Require(Summary(again) == Summary(system));
    return 0;
}
