/*
 * Builds the table that says which picture goes into which texels of which texture, and checks
 * such a table for collisions. Layout builds the list once through MakeLayout and hands out the
 * same list afterwards. An entry either carries a draw function or names the picture that paints
 * it, and RuleConflicts uses those names to tell allowed overlaps from collisions. Rectangles are
 * half-open: right and bottom are the first texels outside, so neighbours may share an edge.
 */
#include "skin_layout.h"

#include <algorithm>

#include "skin_drawing.h"

namespace skin {
namespace {

// Turns a call with extra arguments into a plain DrawFunction. The lambda captures nothing, which
// is what lets it convert to a function pointer, so the call may use cr, r and constants but no
// local variables.
#define PICTURE(call) [](cairo_t* cr, const TexelRect& r) { call; }

// The dashboard background of the panel (texture 0) and the page background (texture 1)
// sit at texels (128, 256) to (512, 512): a panel position (x, y) is texel (128 + x, 256 + y).
const char* const DASHBOARD = "dashboard background (90)";
// These constants serve both as a picture's name and as the partOf of its parts. The match is by
// exact text, so sharing the constant keeps the two from drifting apart.
const char* const TELL_TAGS = "tell-a-friend tags";
const char* const CLOUDS = "cloud band";
const char* const LINKS = "page 7 picture (765)";

// The animation editor's own buttons, in free texels of texture 0.
template <class Add>
void AddEditorPictures(Add& add) {
    using namespace draw;
    // The row starts at 200, exactly where the compass needle's rectangle ends, so the new
    // animation button may share columns 110 to 114 with it without overlapping.
    add(0, {"leave editor 611"}, {0, 200, 60, 222}, LeaveEditor);
    add(0, {"step forward 582"}, {64, 200, 90, 236}, PICTURE(TransportButton(cr, r, "\u25B6\u2759")));
    add(0, {"new animation 730"}, {94, 200, 114, 220}, NewAnimationIcon);
}

std::vector<Entry> MakeLayout() {
    using namespace draw;
    std::vector<Entry> e;
    // The names list must not be empty, because the checks and the map read its first element. The
    // argument order follows the fields of Entry, which is filled by position.
    auto add = [&](int texture, std::vector<std::string> names, TexelRect rect, DrawFunction draw,
                   std::string partOf = {}, std::string clearWith = {}) {
        e.push_back({texture, std::move(names), rect, draw, std::move(partOf), std::move(clearWith)});
    };

    // --- Texture 0: dashboard, instruments, the kit's defaults, the editor ---
    add(0, {DASHBOARD}, {128, 256, 512, 512}, Dashboard);
    // A part has a null draw function and lies where the dashboard paints it. Its panel position
    // follows by subtracting (128, 256): this tab is at (33, 37).
    add(0, {"tab 731 unlit"}, {161, 293, 245, 319}, nullptr, DASHBOARD);
    add(0, {"tab 732 unlit"}, {245, 293, 311, 319}, nullptr, DASHBOARD);
    add(0, {"tab 733 unlit"}, {311, 293, 396, 319}, nullptr, DASHBOARD);
    add(0, {"tab 734 unlit"}, {396, 293, 483, 319}, nullptr, DASHBOARD);
    add(0, {"close 100 unlit"}, {450, 262, 471, 283}, nullptr, DASHBOARD);
    add(0, {"page 7 button 764 unlit"}, {377, 483, 399, 505}, nullptr, DASHBOARD);
    add(0, {"web site 765 unlit"}, {403, 489, 475, 504}, nullptr, DASHBOARD);
    add(0, {"park 771 unlit"}, {158, 325, 263, 348}, nullptr, DASHBOARD);
    add(0, {"take off 772 unlit"}, {158, 353, 245, 376}, nullptr, DASHBOARD);
    add(0, {"engine lamp 770 dark"}, {369, 324, 392, 348}, nullptr, DASHBOARD);
    // Each lit tab has the size and columns of its unlit one, here 84 by 26 texels. The row ends
    // at 256, where the dashboard begins, so the two touch but do not overlap.
    add(0, {"tab 731 lit"}, {161, 230, 245, 256}, PICTURE(TabLit(cr, r, "FLIGHT")));
    add(0, {"tab 732 lit"}, {245, 230, 311, 256}, PICTURE(TabLit(cr, r, "ABOUT")));
    add(0, {"tab 733 lit"}, {311, 230, 396, 256}, PICTURE(TabLit(cr, r, "KEYS")));
    add(0, {"tab 734 lit"}, {396, 230, 483, 256}, PICTURE(TabLit(cr, r, "SETTINGS")));
    add(0, {"close 100 lit"}, {486, 205, 507, 226}, CloseLit);
    add(0, {TELL_TAGS}, {0, 0, 76, 32}, TellAFriendTags);
    add(0, {"tell-a-friend 719 unlit"}, {0, 0, 38, 32}, nullptr, TELL_TAGS);
    add(0, {"tell-a-friend 719 lit"}, {38, 0, 76, 32}, nullptr, TELL_TAGS);
    // The track spans columns 11 to 40 and so crosses both tag halves, which meet at 38. That is
    // allowed because all of them are parts of the same picture.
    add(0, {"editor slider track"}, {11, 22, 40, 31}, nullptr, TELL_TAGS);
    add(0, {"editor slider thumb"}, {1, 22, 10, 31}, nullptr, TELL_TAGS);
    add(0, {"page 7 button 764 lit"}, {487, 230, 509, 252}, PageSevenLit);
    add(0, {"web site 765 lit"}, {6, 48, 78, 63}, WebLinkLit);
    add(0, {"web site 768 unlit"}, {128, 178, 241, 188}, PartnerLink);
    add(0, {"web site 768 lit"}, {128, 188, 241, 198}, PartnerLinkLit);
    // Lit pictures keep the size of their unlit parts in the dashboard: 105 by 23 here, 87 by 23
    // for take off, 23 by 24 for the lamp.
    add(0, {"park 771 lit"}, {128, 118, 233, 141}, ParkLit);
    add(0, {"take off 772 lit"}, {128, 152, 215, 175}, TakeOffLit);
    add(0, {"engine lamp 770 lit"}, {369, 199, 392, 223}, LampLit);
    add(0, {"altimeter needles 741, 742"}, {94, 108, 109, 197}, AltimeterNeedle);
    add(0, {"compass needle 745"}, {110, 100, 125, 200}, CompassNeedle);
    add(0, {"altimeter pivot 743"}, {0, 100, 21, 121}, PivotCap);
    add(0, {"dial glass 744, 746"}, {0, 145, 81, 197}, DialGlass);
    add(0, {"speed frame 748"}, {396, 199, 479, 223}, SpeedFrame);
    add(0, {"altitude counter window 772"}, {76, 382, 122, 396}, CounterWindow);
    add(0, {"counter digit strip"}, {240, 87, 510, 109}, CounterDigits);
    add(0, {"altitude counter digits"}, {4, 128, 84, 140}, AltitudeDigits);
    add(0, {"miles digits"}, {340, 14, 490, 41}, MilesDigits);
    add(0, {"miles tenths digits"}, {340, 41, 490, 64}, TenthsDigits);
    add(0, {"mute 653 unlit"}, {370, 135, 448, 145}, MuteOff);
    add(0, {"mute 653 lit"}, {370, 147, 448, 157}, MuteOn);
    add(0, {"volume slider 107 track"}, {483, 137, 497, 151}, VolumeTrack);
    add(0, {"volume slider 107 thumb"}, {481, 156, 499, 168}, VolumeThumb);
    add(0, {"button default unchecked"}, {262, 20, 273, 31}, CheckBox);
    add(0, {"button default checked"}, {276, 20, 287, 31}, CheckBoxChecked);
    // The arrows and the track stack without a gap in columns 243 to 265: rows 124 to 144, 144 to
    // 155 and 155 to 176.
    add(0, {"slider default track", "scroll bar track"}, {243, 144, 265, 155}, TrackBar);
    add(0, {"scroll bar up arrow"}, {243, 124, 265, 144}, ArrowUp);
    add(0, {"scroll bar down arrow"}, {243, 155, 265, 176}, ArrowDown);
    add(0, {"slider default thumb", "scroll bar thumb"}, {44, 386, 62, 429}, Thumb);
    // A rectangle at most 3 texels wide or high is painted one texel beyond its edges, here (0,
    // 84) to (3, 87). RuleConflicts compares only the rectangles as written, so keep that margin
    // free by hand.
    add(0, {"combo box field"}, {1, 85, 2, 86}, ComboField);
    add(0, {"combo box drop-down"}, {1, 90, 2, 91}, ComboList);
    add(0, {"combo box selection"}, {8, 85, 11, 94}, ComboSelection);
    add(0, {"combo box button"}, {0, 404, 20, 424}, ComboButton);
    add(0, {"image and gauge default", "editor background 90"}, {0, 266, 1, 267}, EditorBackground);
    add(0, {"slot indicator empty"}, {40, 360, 60, 380}, SlotEmpty);
    add(0, {"slot indicator filled"}, {0, 360, 20, 380}, SlotFilled);
    add(0, {"slot indicator current"}, {20, 360, 40, 380}, SlotCurrent);
    add(0, {"to panel 109"}, {160, 40, 200, 51}, ToPanel);
    add(0, {"editor quit 100"}, {321, 0, 334, 11}, Quit);
    add(0, {"to animation editor 102", "to pose editor 103 (mirrored)"}, {22, 405, 42, 424}, ToOtherEditor);
    add(0, {"load 503"}, {120, 55, 140, 75}, PICTURE(EditorIcon(cr, r, "\u21E9")));
    add(0, {"save 504"}, {140, 55, 160, 75}, PICTURE(EditorIcon(cr, r, "\u21E7")));
    add(0, {"reset pose 505", "no action 522"}, {160, 55, 180, 75}, PICTURE(EditorIcon(cr, r, "\u21BA")));
    add(0, {"add pose 506", "add animation 523"}, {180, 55, 200, 75}, PICTURE(EditorIcon(cr, r, "+")));
    add(0, {"delete pose 507", "delete animation 524"}, {200, 55, 220, 75}, PICTURE(EditorIcon(cr, r, "\u2212")));
    add(0, {"update animation 525"}, {220, 55, 240, 75}, PICTURE(EditorIcon(cr, r, "\u2713")));
    add(0, {"export identifiers 526"}, {240, 55, 260, 75}, PICTURE(EditorIcon(cr, r, "#")));
    AddEditorPictures(add);
    add(0, {"transport bar 580"}, {0, 476, 128, 512}, TransportBar);
    add(0, {"step back 581"}, {0, 440, 28, 476}, PICTURE(TransportButton(cr, r, "\u25C0")));
    add(0, {"play 583"}, {28, 440, 60, 476}, PICTURE(TransportButton(cr, r, "\u25B6")));
    add(0, {"stop 584"}, {60, 440, 84, 476}, PICTURE(TransportButton(cr, r, "\u25A0")));
    add(0, {"pause 585"}, {84, 440, 116, 476}, PICTURE(TransportButton(cr, r, "\u2759\u2759")));

    // --- Texture 1: the other pages and the mail page ---
    add(1, {CLOUDS}, {0, 0, 768, 49}, CloudBand);
    // Two crops of equal size, 313 by 49, from different places in the band. The title below lies
    // inside the second one, which is fine between parts of one picture.
    add(1, {"shared strips 735, 737, 739"}, {0, 0, 313, 49}, nullptr, CLOUDS);
    add(1, {"shared strips 736, 738, 740"}, {350, 0, 663, 49}, nullptr, CLOUDS);
    add(1, {"page 5 title 749"}, {386, 0, 483, 14}, nullptr, CLOUDS);
    add(1, {"page 5 heading 711"}, {0, 53, 295, 77}, MailHeading);
    add(1, {"recipient missing 766"}, {473, 53, 768, 77}, RecipientMissing);
    add(1, {"field backgrounds 750, 753, 756, 759"}, {9, 96, 160, 115}, FieldFrame);
    add(1, {"caption 752"}, {12, 116, 152, 133}, PICTURE(Caption(cr, r, "Your friend's name")));
    add(1, {"caption 755"}, {12, 136, 152, 153}, PICTURE(Caption(cr, r, "Your friend's e-mail")));
    add(1, {"caption 758"}, {12, 157, 152, 174}, PICTURE(Caption(cr, r, "Your name")));
    add(1, {"caption 761"}, {12, 180, 152, 197}, PICTURE(Caption(cr, r, "Your e-mail")));
    add(1, {"send 762 unlit"}, {17, 207, 120, 237}, SendButton);
    add(1, {"send 762 lit"}, {17, 241, 120, 271}, SendButtonLit);
    add(1, {"page 2 picture 763"}, {232, 126, 512, 254}, AboutPicture);
    add(1, {"page backgrounds 629, 636, 649, 710, 767"}, {128, 256, 512, 512}, PageBackground);
    // The same texels as the combo box field, but in another texture, so they do not collide.
    add(1, {"edit box text area"}, {1, 85, 2, 86}, EditArea);
    add(1, {"edit box border"}, {0, 80, 1, 81}, EditBorder);

    // --- Texture 2: page pictures ---
    add(2, {LINKS}, {0, 0, 275, 140}, LinksPicture);
    add(2, {"web site 769 unlit"}, {1, 1, 181, 26}, nullptr, LINKS);
    add(2, {"web site 769 lit"}, {1, 143, 181, 168}, LinkButtonLit);
    add(2, {"page 3 picture 773"}, {5, 175, 283, 320}, KeysPicture);
    add(2, {"page 4 picture 776"}, {287, 11, 478, 124}, SettingsPicture);
    // Unlit and lit are stacked at 37 by 32 texels each, meeting at row 374.
    add(2, {"car size 774, 775 unlit"}, {17, 342, 54, 374}, SizeButton);
    add(2, {"car size 774, 775 lit"}, {17, 374, 54, 406}, SizeButtonLit);
    return e;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<Entry>& Layout() {
    static const std::vector<Entry> layout = MakeLayout();
    return layout;
}

// The strict comparisons let touching edges pass: a rectangle ending at row 256 does not overlap
// one starting there.
bool Overlap(const TexelRect& a, const TexelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// For rectangles that do not meet, the result has its right before its left or its bottom before
// its top, so test with Overlap before using it as an area.
TexelRect Intersection(const TexelRect& a, const TexelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

std::vector<std::string> RuleConflicts(const std::vector<Entry>& entries) {
    std::vector<std::string> conflicts;
    auto named = [](const Entry& entry) { return entry.names.front(); };
    // Looks through all names of an entry, so partOf and clearWith may give any of them.
    auto has = [](const Entry& entry, const std::string& name) {
        for (const std::string& n : entry.names)
            if (n == name) return true;
        return false;
    };
    // Parts of one picture may overlap each other and their picture.
    auto related = [&](const Entry& a, const Entry& b) {
        if (!a.partOf.empty() && (has(b, a.partOf) || a.partOf == b.partOf)) return true;
        if (!b.partOf.empty() && has(a, b.partOf)) return true;
        // A clearWith only excuses the overlap here, in either direction. Whether the shared
        // texels really are clear needs the drawn pictures, which Conflicts looks at.
        return (!a.clearWith.empty() && has(b, a.clearWith)) || (!b.clearWith.empty() && has(a, b.clearWith));
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& a = entries[i];
        if (!a.partOf.empty()) {
            // Starting from false also reports a part whose picture is missing from the list or
            // sits in another texture.
            bool inside = false;
            for (const Entry& owner : entries)
                if (owner.texture == a.texture && has(owner, a.partOf)) {
                    // A part lies inside its picture exactly when cutting it to the picture's
                    // rectangle changes nothing.
                    const TexelRect cut = Intersection(owner.rect, a.rect);
                    inside = cut == a.rect;
                }
            if (!inside) conflicts.push_back(named(a) + " and " + a.partOf + " (not inside it)");
        }
        // Starting after i visits each pair once and never compares an entry with itself.
        for (size_t j = i + 1; j < entries.size(); ++j) {
            const Entry& b = entries[j];
            if (a.texture != b.texture || !Overlap(a.rect, b.rect) || related(a, b)) continue;
            conflicts.push_back(named(a) + " and " + named(b));
        }
    }
    return conflicts;
}

}  // namespace skin
