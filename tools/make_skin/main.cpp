// make_skin <assets folder> [--map <folder>]: draws the skin textures, at their size and
// at twice it, into the assets folder's UI/ and, when asked, the review map into another folder.
#include <cstdio>
#include <string>

#include "skin_output.h"

// Draws every picture of the layout into textures in memory first, and checks them for overlaps
// before a single file is written. Only then does it save each texture at both scales and, with
// four arguments, the map. It returns 2 for a wrong number of arguments, 1 for overlaps or a
// failed save, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: make_skin <assets folder> [--map <folder>]\n");
        return 2;
    }
    const std::filesystem::path assets = argv[1];
    const std::vector<skin::Entry>& entries = skin::Layout();
    const auto textures = skin::DrawTextures(entries);
    const std::vector<std::string> conflicts = skin::Conflicts(entries, textures);
    for (const std::string& conflict : conflicts) std::fprintf(stderr, "overlapping pictures: %s\n", conflict.c_str());
    if (!conflicts.empty()) return 1;
    std::error_code error;
    // With an error code this reports failure instead of throwing, and an existing folder is no
    // failure.
    std::filesystem::create_directories(assets / "UI", error);
    for (int scale : {1, 2}) {
        // Scale 1 reuses the textures drawn for the overlap check; only scale 2 is drawn anew.
        const auto drawn = scale == 1 ? textures : skin::DrawTextures(entries, scale);
        for (int i = 0; i < skin::TEXTURE_COUNT; ++i)
            if (const std::filesystem::path file = assets / skin::TextureFile(i, scale);
                !platform::SavePng(file, drawn[size_t(i)])) {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                return 1;
            }
    }
    if (argc == 4 && std::string(argv[2]) == "--map") {
        const std::filesystem::path folder = argv[3];
        std::filesystem::create_directories(folder, error);
        if (!platform::SavePng(folder / "skin_map.png", skin::DrawMap(entries, textures))) {
            std::fprintf(stderr, "cannot write the map in %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
