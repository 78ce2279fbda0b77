#include "platform/places.h"

#include <cstdlib>
#include <system_error>

namespace platform {

std::optional<std::filesystem::path> ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute()) return std::nullopt;
    return program.parent_path();
}

std::filesystem::path FindDataFile(const std::filesystem::path& name) {
    std::error_code error;
    if (name.is_absolute() || std::filesystem::is_regular_file(name, error)) return name;
    if (const std::optional<std::filesystem::path> folder = ProgramFolder()) {
        const std::filesystem::path beside = *folder / name;
        if (std::filesystem::is_regular_file(beside, error)) return beside;
    }
    return name;
}

std::optional<std::filesystem::path> UserSettingsFolder() {
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::filesystem::path(home) / ".config";
    } else {
        return std::nullopt;
    }
    return base / "Zephra";
}

}  // namespace platform
