// The pictures of the skin, each drawn into its texel rectangle with cairo.
#pragma once

#include <cairo.h>

#include "skin_layout.h"

namespace skin::draw {

// Slot 0: the dashboard and its instruments.
void Dashboard(cairo_t* cr, const TexelRect& r);
// The signature differs from DrawFunction by the label, so the layout wraps the call in a lambda.
// As for the other pictures, r is in texels whatever the output scale, and DrawTextures clips to
// it and restores the cairo state afterwards.
void TabLit(cairo_t* cr, const TexelRect& r, const char* label);
void CloseLit(cairo_t* cr, const TexelRect& r);
// One drawing supplies four named parts: the unlit and lit tags, 38 texels wide each, and the
// editor slider's track and thumb. Moving anything inside it means changing those part rectangles
// in the layout too.
void TellAFriendTags(cairo_t* cr, const TexelRect& r);
void PageSevenLit(cairo_t* cr, const TexelRect& r);
void WebLinkLit(cairo_t* cr, const TexelRect& r);
void PartnerLink(cairo_t* cr, const TexelRect& r);
void PartnerLinkLit(cairo_t* cr, const TexelRect& r);
void ParkLit(cairo_t* cr, const TexelRect& r);
void TakeOffLit(cairo_t* cr, const TexelRect& r);
void LampLit(cairo_t* cr, const TexelRect& r);
void AltimeterNeedle(cairo_t* cr, const TexelRect& r);
void CompassNeedle(cairo_t* cr, const TexelRect& r);
void PivotCap(cairo_t* cr, const TexelRect& r);
void DialGlass(cairo_t* cr, const TexelRect& r);
void SpeedFrame(cairo_t* cr, const TexelRect& r);
void CounterWindow(cairo_t* cr, const TexelRect& r);
void CounterDigits(cairo_t* cr, const TexelRect& r);
void AltitudeDigits(cairo_t* cr, const TexelRect& r);
// Its rectangle ends at row 41, where that of TenthsDigits begins; only the clip keeps one strip's
// ink out of the other.
void MilesDigits(cairo_t* cr, const TexelRect& r);
void TenthsDigits(cairo_t* cr, const TexelRect& r);
void MuteOff(cairo_t* cr, const TexelRect& r);
void MuteOn(cairo_t* cr, const TexelRect& r);
void VolumeTrack(cairo_t* cr, const TexelRect& r);
void VolumeThumb(cairo_t* cr, const TexelRect& r);
void CheckBox(cairo_t* cr, const TexelRect& r);
void CheckBoxChecked(cairo_t* cr, const TexelRect& r);
void TrackBar(cairo_t* cr, const TexelRect& r);
void ArrowUp(cairo_t* cr, const TexelRect& r);
void ArrowDown(cairo_t* cr, const TexelRect& r);
void Thumb(cairo_t* cr, const TexelRect& r);
// The layout gives this a single texel, and DrawTextures opens the clip one texel further on each
// side, so paint that reaches past r is kept there.
void ComboField(cairo_t* cr, const TexelRect& r);
void ComboList(cairo_t* cr, const TexelRect& r);
void ComboSelection(cairo_t* cr, const TexelRect& r);
void ComboButton(cairo_t* cr, const TexelRect& r);
void EditorBackground(cairo_t* cr, const TexelRect& r);
void SlotEmpty(cairo_t* cr, const TexelRect& r);
void SlotFilled(cairo_t* cr, const TexelRect& r);
void SlotCurrent(cairo_t* cr, const TexelRect& r);
void ToPanel(cairo_t* cr, const TexelRect& r);
void Quit(cairo_t* cr, const TexelRect& r);
void ToOtherEditor(cairo_t* cr, const TexelRect& r);
// The layout calls this for seven touching cells of 20 by 20 texels, with a different symbol for
// each.
void EditorIcon(cairo_t* cr, const TexelRect& r, const char* symbol);
void LeaveEditor(cairo_t* cr, const TexelRect& r);
void NewAnimationIcon(cairo_t* cr, const TexelRect& r);
void TransportButton(cairo_t* cr, const TexelRect& r, const char* symbol);
void TransportBar(cairo_t* cr, const TexelRect& r);

// Slot 1: the other pages.
void CloudBand(cairo_t* cr, const TexelRect& r);
void MailHeading(cairo_t* cr, const TexelRect& r);
void RecipientMissing(cairo_t* cr, const TexelRect& r);
void FieldFrame(cairo_t* cr, const TexelRect& r);
// The text comes from the layout, which wraps the call in a lambda for each of the four captions.
void Caption(cairo_t* cr, const TexelRect& r, const char* text);
void SendButton(cairo_t* cr, const TexelRect& r);
void SendButtonLit(cairo_t* cr, const TexelRect& r);
void AboutPicture(cairo_t* cr, const TexelRect& r);
void PageBackground(cairo_t* cr, const TexelRect& r);
void EditArea(cairo_t* cr, const TexelRect& r);
void EditBorder(cairo_t* cr, const TexelRect& r);

// Slot 2: page pictures.
void LinksPicture(cairo_t* cr, const TexelRect& r);
// Has to match the size of the unlit button inside LinksPicture, 180 by 25 texels, if the two are
// to be swapped in place.
void LinkButtonLit(cairo_t* cr, const TexelRect& r);
void KeysPicture(cairo_t* cr, const TexelRect& r);
void SettingsPicture(cairo_t* cr, const TexelRect& r);
void SizeButton(cairo_t* cr, const TexelRect& r);
void SizeButtonLit(cairo_t* cr, const TexelRect& r);

}  // namespace skin::draw
