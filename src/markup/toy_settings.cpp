/*
 * Converts the toy's settings to key=value lines and back, and moves that text to and from the
 * settings file. Loading also records how the read went; saving hands that state to SaveUserFile,
 * so a save depends on the load before it.
 */
#include "markup/toy_settings.h"

#include <charconv>

#include "markup/markup_reader.h"
#include "markup/user_files.h"

namespace {

// Whether LoadToySettings has run in this process, and what it found.
bool g_bSettingsRead = false;
UserFileState g_settingsState = UserFileState::Missing;

// A whole decimal integer within the screens' reach, or nothing.
std::optional<int> Coordinate(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number has to fill the whole value: "12px", "+5", " 5" and an empty value are refused,
    // and so is one too large for an int.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < -MAX_PLACE_COORDINATE || value > MAX_PLACE_COORDINATE) return std::nullopt;
    return value;
}

// Collects the two coordinates, which arrive on separate lines in either order; car-x without a
// valid car-y gives no place.
struct PlaceParts {
    std::optional<int> x, y;
    std::optional<ScreenPlace> Place() const {
        if (!x || !y) return std::nullopt;
        return ScreenPlace{*x, *y};
    }
};

void Line(std::string& text, const char* key, int value) {
    text += key;
    text += '=';
    text += std::to_string(value);
    text += '\n';
}

}  // namespace

// A place that is not set writes no lines, so it reads back as not set.
std::string ToySettingsText(const ToySettings& settings) {
    std::string text = "car-size=";
    text += settings.smallerCar ? "smaller\n" : "larger\n";
    if (settings.car) {
        Line(text, "car-x", settings.car->x);
        Line(text, "car-y", settings.car->y);
    }
    if (settings.panel) {
        Line(text, "panel-x", settings.panel->x);
        Line(text, "panel-y", settings.panel->y);
    }
    text += settings.hideUnderFullScreen ? "under-full-screen=hide\n" : "under-full-screen=show\n";
    return text;
}

ToySettings ParseToySettings(std::string_view text) {
    ToySettings settings;
    PlaceParts car, panel;
    markup::MarkupLines lines(text);
    // No line is longer than the text itself, so this limit never cuts one.
    while (const std::optional<std::string_view> line = lines.Next(text.size())) {
        const std::size_t equals = line->find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line->substr(0, equals), value = line->substr(equals + 1);
        if (key == "car-size" && (value == "smaller" || value == "larger")) settings.smallerCar = value == "smaller";
        if (key == "under-full-screen" && (value == "hide" || value == "show"))
            settings.hideUnderFullScreen = value == "hide";
        // The last line of a repeated key decides: car-x=40 followed by car-x=abc leaves no car
        // place, whereas a bad car-size after a good one changes nothing.
        if (key == "car-x") car.x = Coordinate(value);
        if (key == "car-y") car.y = Coordinate(value);
        if (key == "panel-x") panel.x = Coordinate(value);
        if (key == "panel-y") panel.y = Coordinate(value);
    }
    settings.car = car.Place();
    settings.panel = panel.Place();
    return settings;
}

ToySettings LoadToySettings() {
    const UserFile file = ReadUserFile(TOY_SETTINGS_FILE);
    g_bSettingsRead = true;
    g_settingsState = file.state;
    return file.state == UserFileState::Read ? ParseToySettings(file.text) : ToySettings{};
}

void SaveToySettings(const ToySettings& settings) {
    // A run that ended before reading the file has nothing of its own to keep.
    if (!g_bSettingsRead) return;
    SaveUserFile(TOY_SETTINGS_FILE, ToySettingsText(settings), g_settingsState);
}
