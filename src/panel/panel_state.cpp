/*
 * Builds the tell-a-friend page from a table of rows, reads its edit boxes to check for a
 * recipient and to open the mail request, and carries the user data file's values to the panel's
 * controls and the refill masks. CreateMailPage has to run before the other mail methods find any
 * fields; until then the fields read as empty text and take no focus.
 */
#include "panel/panel_state.h"

#include "panel/links.h"
#include "panel/mail_request.h"
#include "panel/panel_dialogs.h"
#include "panel/panel_rows.h"
#include "platform/shell_open.h"

namespace {

using namespace panel_rows;
using widgets::CONTROL_BUTTON;
using widgets::CONTROL_EDITBOX;
using widgets::CONTROL_IMAGE;

constexpr int B = CONTROL_BUTTON, I = CONTROL_IMAGE, E = CONTROL_EDITBOX, P = PAGE_TELL_A_FRIEND;

// The page's pictures are disabled so that they take no input.
const Row MAIL_ROWS[] = {
    {711, I, P, 45, 75, 295, 24, Tex(1, 0, 53, 295, 77), Skin(), DISABLED},
    {749, I, P, 30, 52, 97, 14, Tex(1, 386, 0, 483, 14), Skin(), DISABLED},
    {750, I, P, 46, 108, 145, 24, Tex(1, 9, 96, 160, 115), Skin(), DISABLED},
    {751, E, P, 45, 105, 141, 19},
    {752, I, P, 45, 128, 140, 17, Tex(1, 12, 116, 152, 133), Skin(), DISABLED},
    {753, I, P, 201, 108, 145, 24, Tex(1, 9, 96, 160, 115), Skin(), DISABLED},
    {754, E, P, 200, 105, 141, 19},
    {755, I, P, 200, 128, 140, 17, Tex(1, 12, 136, 152, 153), Skin(), DISABLED},
    {756, I, P, 46, 153, 145, 24, Tex(1, 9, 96, 160, 115), Skin(), DISABLED},
    {757, E, P, 45, 150, 141, 19},
    {758, I, P, 45, 173, 140, 17, Tex(1, 12, 157, 152, 174), Skin(), DISABLED},
    {759, I, P, 201, 153, 145, 24, Tex(1, 9, 96, 160, 115), Skin(), DISABLED},
    {760, E, P, 200, 150, 141, 19},
    {761, I, P, 200, 173, 140, 17, Tex(1, 12, 180, 152, 197), Skin(), DISABLED},
    {762, B, P, 144, 192, 103, 30, Tex(1, 17, 207, 120, 237), Tex(1, 17, 241, 120, 271), LATCH},
    {ID_RECIPIENT_MISSING, I, P, 45, 75, 295, 24, Tex(1, 473, 53, 768, 77), Skin(), DISABLED | HIDDEN},
};

// The order of m_apMailField: HasRecipient counts on index 1 being the friend's address, and
// SendMail hands the four texts over in this order.
constexpr int MAIL_FIELD_IDS[4] = {ID_FRIENDS_NAME, ID_FRIENDS_ADDRESS, ID_YOUR_NAME, ID_YOUR_ADDRESS};

// A null field reads as empty text, so callers need no check of their own.
std::wstring_view TextOf(const widgets::CEditBox* field) { return field ? field->GetText() : std::wstring_view{}; }

}  // namespace

void CPanelState::SetVolumeSlider(int value) {
    widgets::CDialog* panel = PanelDialog();
    if (widgets::CSlider* volume = panel ? panel->GetSlider(ID_VOLUME) : nullptr) volume->SetValue(value, false);
}

void CPanelState::CheckSoundButton() { SetPanelButton(ID_MUTE, true); }

void CPanelState::SetRefillValue(int firstControlId, int value) {
    struct Group {
        int firstControlId, mask;
    };
    // The mask indices do not follow the ids: 702 (oil) goes to mask 2 and 691 (tires) to mask 3.
    // An id that starts no group changes nothing.
    static constexpr Group GROUPS[] = {{669, 0}, {680, 1}, {702, 2}, {691, 3}};
    for (const Group& group : GROUPS)
        if (group.firstControlId == firstControlId) m_anRefillMask[group.mask] = value;
}

// Takes a mask's index, not a control id as SetRefillValue does; outside 0 to 3 the answer is 0.
int CPanelState::RefillMask(int mask) const { return mask >= 0 && mask < 4 ? m_anRefillMask[mask] : 0; }

void CPanelState::CreateMailPage(widgets::CDialog& panel) {
    for (const Row& row : MAIL_ROWS) panel_rows::Add(panel, row);
    // Looked up only after the loop above has added the boxes.
    for (int i = 0; i < 4; ++i) m_apMailField[i] = panel.GetEditBox(MAIL_FIELD_IDS[i]);
}

bool CPanelState::HasRecipient() const {
    // Any character other than a space or a tab is enough.
    return TextOf(m_apMailField[1]).find_first_not_of(L" \t") != std::wstring_view::npos;
}

void CPanelState::ShowRecipientMissing(bool shown) {
    widgets::CDialog* panel = PanelDialog();
    if (!panel) return;
    widgets::CImageControl* notice = panel->GetImage(ID_RECIPIENT_MISSING);
    widgets::CImageControl* heading = panel->GetImage(ID_MAIL_HEADING);
    // Each picture is touched only when its state differs, so repeated calls with the same value
    // set nothing.
    if (notice && notice->GetVisible() != shown) notice->SetVisible(shown);
    if (heading && heading->GetVisible() == shown) heading->SetVisible(!shown);
}

void CPanelState::SendMail() const {
    const std::string address =
        BuildMailAddress(MAILER_ADDRESS, {TextOf(m_apMailField[0]), TextOf(m_apMailField[1]),
                                          TextOf(m_apMailField[2]), TextOf(m_apMailField[3])});
    if (!address.empty()) platform::OpenAddress(address);
}

void CPanelState::FocusNextMailField() {
    widgets::CDialog* panel = PanelDialog();
    if (!panel) return;
    // A field that has the focus now overrides the remembered index; focus elsewhere leaves it as
    // the last Tab set it.
    for (int i = 0; i < 4; ++i)
        if (m_apMailField[i] && panel->GetFocus() == m_apMailField[i]) m_nMailFocus = i;
    // From 760, index 3, (3 + 1) % 4 gives 0, so the walk returns to 751.
    m_nMailFocus = (m_nMailFocus + 1) % 4;
    if (m_apMailField[m_nMailFocus]) panel->RequestFocus(m_apMailField[m_nMailFocus]);
}
