#include "markup/user_data.h"

#include <algorithm>
#include <sstream>

#include "markup/markup_reader.h"
#include "markup/markup_writer.h"
#include "markup/user_files.h"
#include "shared/settings.h"

namespace {

// Without the panel the settings are only carried from the file back to it.
class StandInControls final : public UserDataControls {
public:
    void SetVolumeSlider(int) override {}
    void CheckSoundButton() override {}
    // The file side names a refill by control id, the saving side by mask number; this lookup
    // joins the two, and an id outside the table is ignored.
    void SetRefillValue(int firstControlId, int value) override {
        for (int mask = 0; mask < 4; ++mask)
            if (REFILL_FIRST_CONTROL[mask] == firstControlId) m_anRefill[mask] = value;
    }
    int RefillMask(int mask) const override { return mask >= 0 && mask < 4 ? m_anRefill[mask] : 0; }

    static constexpr int REFILL_FIRST_CONTROL[4] = {669, 680, 702, 691};  // by mask number

    int m_anRefill[4] = {};
};

StandInControls g_standInControls;
UserDataControls* g_pUserDataControls = &g_standInControls;

// Whether LoadUserData has run in this process, and what it found.
bool g_bUserDataRead = false;
UserFileState g_userDataState = UserFileState::Missing;

// The header and the 14 values of UserDataText.
constexpr int USER_DATA_LINES = 15;
constexpr std::size_t USER_DATA_LINE_LENGTH = 127;

std::string Decimal(int value) { return std::to_string(value); }
// Three decimals, so 0.5 becomes "0.500"; that is already wider than 4, so a finite value is never
// padded.
std::string Level(float value) { return markup::FormatFixed(value, 3, 4); }

}  // namespace

// The settings in the globals keep their values. With the read flag cleared, a save before the
// next load reads the file first and overwrites them.
void ResetUserData() {
    g_standInControls = StandInControls{};
    g_pUserDataControls = &g_standInControls;
    g_bUserDataRead = false;
    g_userDataState = UserFileState::Missing;
}

void SetUserDataControls(UserDataControls* pControls) {
    g_pUserDataControls = pControls ? pControls : &g_standInControls;
}

UserDataControls& GetUserDataControls() { return *g_pUserDataControls; }

std::string UserDataText() {
    const UserDataControls& controls = GetUserDataControls();
    const std::pair<const char*, std::string> lines[] = {
        {"SCORE", Decimal(g_nScore)},
        {"CURRENT_CAR_TEXTURE", Decimal(g_nCarTexture)},
        {"VOLUME_CONTROL", Decimal(g_nVolume)},
        {"SOUND_ON", Decimal(g_bSoundButtonChecked ? 1 : 0)},
        {"REFILL_FUEL", Decimal(controls.RefillMask(0))},
        {"FUEL_LEVEL", Level(g_fFuelLevel)},
        {"REFILL_SHOCKS", Decimal(controls.RefillMask(1))},
        {"SHOCKS_LEVEL", Level(g_fShocksLevel)},
        {"REFILL_TIRES", Decimal(controls.RefillMask(3))},
        {"TIRES_LEVEL", Level(g_fTiresLevel)},
        {"REFILL_OIL", Decimal(controls.RefillMask(2))},
        {"OIL_LEVEL", Level(g_fOilLevel)},
        {"TERRAIN", Decimal(g_nTerrain)},
        {"MILES_TRAVELED", Level(g_fMilesTraveled)},
    };
    std::ostringstream out;
    {
        // The inner scope ends the writer, whose destructor finishes the markup, before the
        // stream's text is taken.
        markup::CMarkupWriter writer(out);
        writer << markup::UserDataHeader();
        for (const auto& [key, value] : lines)
            writer << markup::StartTag(key) << markup::CloseStartTag() << value << markup::EndTag();
    }
    return out.str();
}

// Values take effect as they are read. A text that ends early, or a line without ">", stops the
// reading there: the lines before it are applied and the settings after it stay as they were.
void ApplyUserDataText(std::string_view text) {
    UserDataControls& controls = GetUserDataControls();
    markup::MarkupLines lines(text);
    if (!lines.Next(USER_DATA_LINE_LENGTH)) return;  // the header, not interpreted
    for (int number = 2; number <= USER_DATA_LINES; ++number) {
        const std::optional<std::string_view> line = lines.Next(USER_DATA_LINE_LENGTH);
        if (!line) return;
        const std::optional<std::string_view> value = markup::LineValue(*line);
        if (!value) return;
        switch (number) {
        case 2: g_nScore = markup::ParseInt(*value); break;
        case 3: g_nCarTexture = markup::ParseInt(*value); break;
        case 4:
            // ParseInt saturates on huge numbers, and the clamp then brings the volume into range
            // before the slider sees it.
            g_nVolume = std::clamp(markup::ParseInt(*value), VOLUME_MIN, VOLUME_MAX);
            controls.SetVolumeSlider(g_nVolume);
            break;
        case 5:
            // Only 1 acts; with another value the button stays as it is.
            if (markup::ParseInt(*value) == 1) {
                g_bSoundButtonChecked = 1;
                controls.CheckSoundButton();
            }
            break;
        case 6: controls.SetRefillValue(669, markup::ParseInt(*value)); break;
        case 7: g_fFuelLevel = markup::ParseReal(*value); break;
        case 8: controls.SetRefillValue(680, markup::ParseInt(*value)); break;
        case 9: g_fShocksLevel = markup::ParseReal(*value); break;
        case 10: controls.SetRefillValue(691, markup::ParseInt(*value)); break;
        case 11: g_fTiresLevel = markup::ParseReal(*value); break;
        case 12: controls.SetRefillValue(702, markup::ParseInt(*value)); break;
        case 13: g_fOilLevel = markup::ParseReal(*value); break;
        case 14: g_nTerrain = markup::ParseInt(*value); break;
        case 15: g_fMilesTraveled = markup::ParseReal(*value); break;
        }
    }
}

void LoadUserData() {
    g_bUserDataRead = true;
    const UserFile file = ReadUserFile(USER_DATA_FILE);
    g_userDataState = file.state;
    if (file.state == UserFileState::Read) ApplyUserDataText(file.text);
}

void SaveUserData() {
    // An exit before start-up read the file (the car model missing) writes back what the
    // file holds, not the values it would have replaced.
    if (!g_bUserDataRead) LoadUserData();
    // By now the state comes from a read in this process, either the one at start-up or the one
    // just made.
    SaveUserFile(USER_DATA_FILE, UserDataText(), g_userDataState);
}
