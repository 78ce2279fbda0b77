// The user data file "KIVO.xml": read once at start-up, written once at exit.
//
// It lives in the working folder (the program folder), or in the user's settings folder
// when that cannot be written (markup/user_files.h). A volume out of the slider's range
// is read as the nearest value in it.
#pragma once

#include <string>
#include <string_view>

// The panel's controls the file fills at start-up and reads at exit. The values
// themselves are shared settings (shared/settings.h): g_nVolume is the volume slider's
// value and g_bSoundButtonChecked the sound button's state, which the panel keeps
// current. The panel installs its own with SetUserDataControls; until then a stand-in
// keeps the refill masks, so that a file's values survive a run unchanged.
class UserDataControls {
public:
    virtual ~UserDataControls() = default;
    // After g_nVolume is read: set the volume slider (107) to it, not as user input.
    virtual void SetVolumeSlider(int value) = 0;
    // After a SOUND_ON of 1 has set g_bSoundButtonChecked: check the sound button (653),
    // not as user input.
    virtual void CheckSoundButton() = 0;
    // The panel state's refill-value operation, with the first control id of the group:
    // fuel 669, shocks 680, tires 691, oil 702.
    virtual void SetRefillValue(int firstControlId, int value) = 0;
    // The panel state's refill mask of a group: 0 fuel, 1 shocks, 2 oil, 3 tires.
    virtual int RefillMask(int mask) const = 0;
};

// Null puts the stand-in back.
void SetUserDataControls(UserDataControls* pControls);
UserDataControls& GetUserDataControls();

inline constexpr const char* USER_DATA_FILE = "KIVO.xml";

void LoadUserData();
// Leaves the old file untouched when the new one cannot be written completely, and a file
// that could not be read in full or is read-only as it is (markup/user_files.h). Called
// before LoadUserData has run, it reads the file first, so that its values are kept.
void SaveUserData();

// The file's text for the values and controls as they stand.
std::string UserDataText();
// The stand-in controls and the note that the file was read back to their start.
void ResetUserData();

// Stores the values of a file's text. Reading stops at the first line that carries no
// element or at the end of the text; the values before it are kept.
void ApplyUserDataText(std::string_view text);
