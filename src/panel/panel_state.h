// The panel's state object: the refill masks the user data file keeps, the controls that
// file fills and reads, and the tell-a-friend page with its four fields, the Tab walk
// between them and the mail request.
#pragma once

#include <memory>

#include "markup/user_data.h"
#include "widgets/dialog.h"

constexpr int ID_FRIENDS_NAME = 751, ID_FRIENDS_ADDRESS = 754, ID_YOUR_NAME = 757, ID_YOUR_ADDRESS = 760;
// The page's heading and, in its place after a send without the friend's address, the
// notice that asks for it.
constexpr int ID_MAIL_HEADING = 711, ID_RECIPIENT_MISSING = 766;

class CPanelState final : public UserDataControls {
public:
    // The masks of the fuel, shocks, oil and tires groups, saved as REFILL_FUEL,
    // REFILL_SHOCKS, REFILL_OIL and REFILL_TIRES; nothing in the toy changes them.
    int m_anRefillMask[4] = {0x3F, 0x3F, 0x3F, 0x3F};
    // The edit boxes 751, 754, 757 and 760, in that order.
    widgets::CEditBox* m_apMailField[4] = {};

    // The user data file's view of the panel: the volume slider and the sound button take
    // the file's values without raising events; a group's refill value, given with the
    // group's first control id (fuel 669, shocks 680, tires 691, oil 702), becomes its
    // mask, so that the file keeps what it held.
    void SetVolumeSlider(int value) override;
    void CheckSoundButton() override;
    void SetRefillValue(int firstControlId, int value) override;
    int RefillMask(int mask) const override;

    // Creates the tell-a-friend page's controls on the panel.
    void CreateMailPage(widgets::CDialog& panel);
    // Whether the friend's address holds more than blanks.
    bool HasRecipient() const;
    // The notice that the friend's address is missing, in the heading's place, or the heading.
    void ShowRecipientMissing(bool shown);
    // Opens the mailer's address with the four fields in its query.
    void SendMail() const;
    // Tab on the tell-a-friend page: the focus goes to the field after the focused one,
    // or after the one Tab gave it last (751 to start with, so the first Tab goes to 754).
    void FocusNextMailField();

private:
    int m_nMailFocus = 0;
};

// Created at start-up right after the dialogs, destroyed at shutdown.
inline std::unique_ptr<CPanelState> g_pPanelState;
