// One instrument board in the car's colours: a teal board framed in cream, night-blue
// dials with cream figures, red needles, amber for what is lit.
#include "skin_drawing.h"

#include <cmath>
#include <string>

namespace skin::draw {
namespace {

// Paints the pictures of the skin textures with cairo. The functions outside the unnamed namespace
// take a cairo context and a rectangle of texels, and mostly place their shapes by offsets from
// its corner. They build on a few helpers: RoundRect and Circle only add a path, Set and
// VerticalGradient only choose the source, while Plate, Tab and Text paint at once. The context is
// the one state they share, so the order is path, then source and line width, then fill or stroke,
// and later shapes cover earlier ones.
struct Color {
    double r, g, b, a = 1.0;
};

// Components run from 0 to 1, as cairo takes them. Alpha is left out, so these colours are opaque
// until WithAlpha thins them.
constexpr Color CREAM{0.94, 0.90, 0.80};
constexpr Color CREAM_DIM{0.80, 0.76, 0.66};
constexpr Color TEAL{0.20, 0.62, 0.60};
constexpr Color TEAL_DARK{0.08, 0.30, 0.31};
constexpr Color TEAL_DEEP{0.04, 0.17, 0.19};
constexpr Color NIGHT{0.06, 0.09, 0.14};
constexpr Color RED{0.86, 0.20, 0.16};
constexpr Color AMBER{0.98, 0.70, 0.22};
constexpr Color AMBER_DEEP{0.85, 0.45, 0.10};
constexpr Color CHROME{0.82, 0.84, 0.85};
constexpr Color CHROME_DARK{0.40, 0.44, 0.46};
constexpr Color INK{0.10, 0.10, 0.12};
constexpr double PI = 3.14159265358979;

Color WithAlpha(Color c, double a) { return {c.r, c.g, c.b, a}; }

void Set(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Adds a closed path and paints nothing. The radius is capped at half the shorter side, so that
// the corner arcs can't run into each other: a box 43 by 12 gets 6 at most. The arcs go clockwise
// from the top right, and cairo joins each one to the last with a straight line, which makes the
// sides.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

// The gradient is fixed in the context's coordinates, not fitted to the shape, so y0 and y1 have
// to be the shape's own top and bottom. Above y0 and below y1 cairo carries on the end colours, so
// a path that reaches a little further still fills evenly.
void VerticalGradient(cairo_t* cr, double y0, double y1, Color top, Color bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    // The context takes its own reference to the pattern, so ours can be dropped here, before the
    // fill.
    cairo_pattern_destroy(p);
}

// Cairo only ever narrows a clip, so a caller needs cairo_save before this and cairo_restore after
// it to be able to draw outside r again.
void Clip(cairo_t* cr, const TexelRect& r) {
    cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    cairo_clip(cr);
}

// The size is in the context's units, so text grows with any scale set on the context.
void Font(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

enum Align { LEFT, CENTER, RIGHT };

// Text centred vertically on cy; horizontally from x (left) or centred on x.
void Text(cairo_t* cr, const char* text, double x, double cy, double size, Color color, bool bold = true,
          Align align = CENTER) {
    // The font has to be set before measuring, because the extents are those of the current font.
    Font(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // The bearing is the gap from the origin to the ink, so taking it off centres the ink and not
    // the advance. With width 20, bearing 1 and x 100, CENTER gives 89 and ink from 90 to 110;
    // RIGHT gives 79 and ink ending at 100. LEFT puts the origin itself at x.
    const double left = align == CENTER ? x - e.width / 2 - e.x_bearing : align == RIGHT ? x - e.width - e.x_bearing : x;
    Set(cr, color);
    // y_bearing is negative for ink above the baseline. With height 8, bearing -8 and cy 20 the
    // baseline lands on 24 and the ink fills 16 to 24. Rounding keeps the origin on whole units,
    // so a centre may shift by up to half a unit.
    cairo_move_to(cr, std::round(left), std::round(cy - e.height / 2 - e.y_bearing));
    cairo_show_text(cr, text);
}

// A plate with a soft rim: the buttons of the board.
void Plate(cairo_t* cr, double x, double y, double w, double h, double radius, Color top, Color bottom, Color rim) {
    RoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, radius);
    VerticalGradient(cr, y, y + h, top, bottom);
    // Keeps the path, which a plain fill would drop, for the rim's stroke.
    cairo_fill_preserve(cr);
    Set(cr, rim);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void UnlitButton(cairo_t* cr, double x, double y, double w, double h, const char* label) {
    Plate(cr, x, y, w, h, 5, TEAL_DARK, TEAL_DEEP, WithAlpha(CREAM, 0.55));
    Text(cr, label, x + w / 2, y + h / 2, 10, CREAM_DIM);
}

// Same corner radius, label size and centring as UnlitButton, so in a rectangle of the same size
// only the colours differ.
void LitButton(cairo_t* cr, const TexelRect& r, const char* label) {
    Plate(cr, r.left, r.top, r.Width(), r.Height(), 5, AMBER, AMBER_DEEP, CREAM);
    Text(cr, label, r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 10, INK);
}

// Only the top corners are round. The path starts at the lower left, runs over both arcs and
// closes along y + h without an inset, so that the tab stands directly on whatever lies below it.
void Tab(cairo_t* cr, double x, double y, double w, double h, const char* label, bool lit) {
    cairo_new_sub_path(cr);
    const double r = 7;
    cairo_move_to(cr, x + 0.5, y + h);
    cairo_arc(cr, x + 0.5 + r, y + 0.5 + r, r, PI, 3 * PI / 2);
    cairo_arc(cr, x + w - 0.5 - r, y + 0.5 + r, r, 3 * PI / 2, 2 * PI);
    cairo_line_to(cr, x + w - 0.5, y + h);
    cairo_close_path(cr);
    if (lit)
        VerticalGradient(cr, y, y + h, AMBER, AMBER_DEEP);
    else
        VerticalGradient(cr, y, y + h, TEAL, TEAL_DARK);
    cairo_fill_preserve(cr);
    Set(cr, lit ? CREAM : WithAlpha(CREAM, 0.6));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Text(cr, label, x + w / 2, y + h / 2 + 1, 10, lit ? INK : CREAM);
}

// Adds a path only. Without the new sub-path cairo would draw a line from the current point to the
// start of the arc.
void Circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * PI);
}

// A round dial face with ticks every tenth of a turn and figures.
void Dial(cairo_t* cr, double cx, double cy, double r, const char* const* figures, int count, const char* label) {
    // The rim is a larger disc painted first; the face then covers all of it but a ring 4 wide.
    Circle(cr, cx, cy, r + 4);
    VerticalGradient(cr, cy - r, cy + r, CHROME, CHROME_DARK);
    cairo_fill(cr);
    Circle(cr, cx, cy, r);
    // The light spot sits a third of the radius above the centre, 12.7 texels for a radius of 38,
    // and fades to NIGHT at the edge.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy - r / 3, 2, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.12, 0.17, 0.24, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, NIGHT.r, NIGHT.g, NIGHT.b, 1);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_fill(cr);
    Set(cr, CREAM);
    for (int i = 0; i < 40; ++i) {
        // Angle 0 points up and grows clockwise, since y runs downwards: sine gives x and minus
        // cosine gives y. Tick 10 is a quarter turn and lies to the right of the centre. Of the 40
        // ticks each fourth is long, which makes ten long ones, and in a dial of ten figures
        // figure d stands at tick 4d.
        const double angle = 2 * PI * i / 40.0;
        const double inner = r - (i % 4 == 0 ? 6 : 3);
        cairo_move_to(cr, cx + std::sin(angle) * inner, cy - std::cos(angle) * inner);
        cairo_line_to(cr, cx + std::sin(angle) * (r - 1), cy - std::cos(angle) * (r - 1));
        cairo_set_line_width(cr, i % 4 == 0 ? 1.6 : 0.8);
        // Stroked tick by tick, because a stroke has one line width for its whole path and the
        // long ticks are thicker.
        cairo_stroke(cr);
    }
    for (int i = 0; i < count; ++i) {
        const double angle = 2 * PI * i / count;
        // The figures stand 13 inside the edge, on a circle of radius 25 for a dial of 38, clear
        // of the long ticks, which reach 6 inwards.
        Text(cr, figures[i], cx + std::sin(angle) * (r - 13), cy - std::cos(angle) * (r - 13), 8.5, CREAM);
    }
    if (label) Text(cr, label, cx, cy - r / 2.6, 6.5, CREAM_DIM, false);
}

// A digit centred in a cell.
void DigitCells(cairo_t* cr, const TexelRect& r, int cells, double size) {
    // The cell width stays a fraction, so an uneven division doesn't add up to a drift over the
    // cells; Text rounds each position by itself.
    const double w = double(r.Width()) / cells;
    for (int d = 0; d < cells; ++d) {
        // The remainder keeps the character between 0 and 9 when there are more than ten cells.
        const std::string digit(1, char('0' + d % 10));
        Text(cr, digit.c_str(), r.left + w * d + w / 2, r.top + r.Height() / 2.0, size, CREAM);
    }
}

// The outline is centred on the given edges, so callers pass half texels, such as 10.5 and 5.5, to
// get sharp lines. The flap is an open path from corner to corner with its tip at 60 percent of
// the height.
void Envelope(cairo_t* cr, double x, double y, double w, double h, Color paper, Color line) {
    cairo_rectangle(cr, x, y, w, h);
    Set(cr, paper);
    cairo_fill_preserve(cr);
    Set(cr, line);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w / 2, y + h * 0.6);
    cairo_line_to(cr, x + w, y);
    cairo_stroke(cr);
}

// The board shared by the dashboard and the other pages: teal in a cream frame, with
// a clear margin of 16 texels on the left and right for the popup's key to show through.
void Board(cairo_t* cr, double ox, double oy) {
    // The frame's line is 3 wide around a path at 16.5, so it covers 15 to 18 on the left and 366
    // to 369 on the right, again whole texels.
    RoundRect(cr, ox + 16.5, oy + 8.5, 351, 241, 20);
    VerticalGradient(cr, oy + 8, oy + 250, TEAL, TEAL_DEEP);
    cairo_fill_preserve(cr);
    Set(cr, CREAM);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The thin inner line lies 5 inside the frame's path, at 21 to 22, which leaves 3 texels of
    // teal between it and the cream.
    RoundRect(cr, ox + 21.5, oy + 13.5, 341, 231, 16);
    Set(cr, WithAlpha(TEAL_DEEP, 0.8));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Text(cr, "ZEPHRA", ox + 34, oy + 24, 13, CREAM, true, LEFT);
}

}  // namespace

// --- Texture 0 -----------------------------------------------------------------

void Dashboard(cairo_t* cr, const TexelRect& r) {
    const double ox = r.left, oy = r.top;  // panel (0, 0)
    Board(cr, ox, oy);
    // The window on the attitude ball, which the panel pass draws beneath.
    Circle(cr, ox + 192, oy + 160, 70);
    VerticalGradient(cr, oy + 90, oy + 230, CHROME, CHROME_DARK);
    cairo_fill(cr);
    Circle(cr, ox + 192, oy + 160, 62);
    // CLEAR wipes the inside of the path to full transparency, whatever the source. It has to come
    // after the board and the chrome disc, which would otherwise fill the hole, and OVER has to be
    // set again or all later drawing would erase too. What remains of the disc is a ring 8 wide.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Tabs: their unlit pictures are these texels.
    Tab(cr, ox + 33, oy + 37, 84, 26, "FLIGHT", false);
    // The tabs touch without gaps: each one starts where the last one ends, at 33 + 84 = 117, then
    // 183, 268 and finally 355. Changing one width means moving all tabs to its right.
    Tab(cr, ox + 117, oy + 37, 66, 26, "ABOUT", false);
    Tab(cr, ox + 183, oy + 37, 85, 26, "KEYS", false);
    Tab(cr, ox + 268, oy + 37, 87, 26, "SETTINGS", false);
    // The tabs end at 37 + 26 = 63, so this line starts right under them. It is painted after them
    // and covers the lower half of their bottom outline. PageBackground repeats it in the same
    // place.
    cairo_rectangle(cr, ox + 24, oy + 63, 336, 2);
    Set(cr, WithAlpha(CREAM, 0.7));
    cairo_fill(cr);
    // Close: a small round button with a cross.
    Circle(cr, ox + 332.5, oy + 16.5, 9.5);
    VerticalGradient(cr, oy + 7, oy + 26, TEAL, TEAL_DEEP);
    cairo_fill_preserve(cr);
    Set(cr, CREAM);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    // The cross reaches 4 texels each way from the circle's centre at 332.5, 16.5; CloseLit uses
    // the same figures.
    cairo_move_to(cr, ox + 328.5, oy + 12.5);
    cairo_line_to(cr, ox + 336.5, oy + 20.5);
    cairo_move_to(cr, ox + 336.5, oy + 12.5);
    cairo_line_to(cr, ox + 328.5, oy + 20.5);
    cairo_stroke(cr);
    // Flight buttons and the engine lamp.
    UnlitButton(cr, ox + 30, oy + 69, 105, 23, "PARK");
    UnlitButton(cr, ox + 30, oy + 97, 87, 23, "TAKE OFF");
    Circle(cr, ox + 252.5, oy + 80, 10.5);
    // Chrome disc of radius 10.5 and glass of 8, which leaves a rim of 2.5, the same as in
    // LampLit.
    VerticalGradient(cr, oy + 69, oy + 91, CHROME, CHROME_DARK);
    cairo_fill(cr);
    Circle(cr, ox + 252.5, oy + 80, 8);
    Set(cr, {0.25, 0.08, 0.07});
    cairo_fill(cr);
    // Beside the lamp, where it has room to be read.
    Text(cr, "ENGINE", ox + 236, oy + 80, 12.5, CREAM, true, RIGHT);
    // Speed read-out: its recess under the frame and the counter.
    RoundRect(cr, ox + 271, oy + 78, 80, 22, 4);
    Set(cr, NIGHT);
    cairo_fill(cr);
    Text(cr, "SPEED", ox + 311, oy + 70, 9, CREAM, true);
    // The two dials.
    static const char* const ALTITUDE[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const HEADING[] = {"N", "E", "S", "W"};
    // Both dials share the radius of 38, and DialGlass with its arcs of 36 and 34 is made to that
    // size.
    Dial(cr, ox + 75, oy + 177, 38, ALTITUDE, 10, "ALT");
    // A null label leaves the space inside the figures empty.
    Dial(cr, ox + 317, oy + 177, 38, HEADING, 4, nullptr);
    // The altitude counter's recess.
    RoundRect(cr, ox + 52, oy + 189, 43, 12, 2);
    // Has to follow the dial, whose face would otherwise cover the recess.
    Set(cr, WithAlpha(INK, 0.9));
    cairo_fill(cr);
    // Bottom row: page 7 button and the two links.
    Circle(cr, ox + 260, oy + 238, 9.5);
    VerticalGradient(cr, oy + 228, oy + 248, TEAL, TEAL_DEEP);
    cairo_fill_preserve(cr);
    Set(cr, CREAM);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Text(cr, "i", ox + 260, oy + 238, 11, CREAM, true);
    Text(cr, "pomly.example", ox + 311, oy + 240.5, 8.5, CREAM_DIM, false);
}

// Uses the same Tab code as the dashboard's unlit row, so a rectangle of a tab's size, 84 by 26
// for FLIGHT, gives exactly the same outline.
void TabLit(cairo_t* cr, const TexelRect& r, const char* label) {
    Tab(cr, r.left, r.top, r.Width(), r.Height(), label, true);
}

// The dashboard's close button in red. Its centre is 10.5 from the corner, so laid with that
// corner at panel 322, 6 it falls exactly on the unlit one at 332.5, 16.5.
void CloseLit(cairo_t* cr, const TexelRect& r) {
    const double cx = r.left + 10.5, cy = r.top + 10.5;
    Circle(cr, cx, cy, 9.5);
    VerticalGradient(cr, r.top, r.bottom, {0.95, 0.35, 0.28}, RED);
    cairo_fill_preserve(cr);
    Set(cr, CREAM);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, cx - 4, cy - 4);
    cairo_line_to(cr, cx + 4, cy + 4);
    cairo_move_to(cr, cx + 4, cy - 4);
    cairo_line_to(cr, cx - 4, cy + 4);
    cairo_stroke(cr);
}

// Two hanging tags with an envelope, each ending in a dark hem; the hem is also the
// editor's slider: its knob (a rivet on the tag) at texels 1 to 10 and its groove from 11 to 40.
void TellAFriendTags(cairo_t* cr, const TexelRect& r) {
    // The unlit tag comes first and the lit one 38 texels to its right.
    for (int lit = 0; lit < 2; ++lit) {
        const double x = r.left + 38 * lit;
        cairo_save(cr);
        // The clip cuts a taller shape down to 22 rows. The rounded box starts 6 above the tag,
        // which hides its round top corners of radius 6, and its lower corners begin only at row
        // 28. What is left has straight sides and open ends, as if it hung from something above.
        cairo_rectangle(cr, x, r.top, 38, 22);
        cairo_clip(cr);
        RoundRect(cr, x + 1.5, r.top - 6, 35, 40, 6);
        VerticalGradient(cr, r.top, r.top + 22, lit ? AMBER : TEAL, lit ? AMBER_DEEP : TEAL_DARK);
        cairo_fill_preserve(cr);
        Set(cr, CREAM);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // Lifts the clip again, since the hem lies below it, in rows 22 to 31.
        cairo_restore(cr);
        Envelope(cr, x + 10.5, r.top + 5.5, 17, 11, lit ? CREAM : CREAM_DIM, lit ? INK : TEAL_DEEP);
        cairo_rectangle(cr, x, r.top + 22, 38, 9);
        Set(cr, TEAL_DARK);
        cairo_fill(cr);
    }
    // After the loop, so only the left tag's hem gets the rivet. It is centred in the hem's nine
    // rows and spans texels 3 to 8.
    Circle(cr, r.left + 5.5, r.top + 26.5, 2.5);
    Set(cr, CREAM_DIM);
    cairo_fill(cr);
}

// Its centre is 11 from the corner, so with that corner at panel 249, 227 it covers the
// dashboard's button at 260, 238.
void PageSevenLit(cairo_t* cr, const TexelRect& r) {
    const double cx = r.left + 11, cy = r.top + 11;
    Circle(cr, cx, cy, 9.5);
    VerticalGradient(cr, r.top, r.bottom, AMBER, AMBER_DEEP);
    cairo_fill_preserve(cr);
    Set(cr, CREAM);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Text(cr, "i", cx, cy, 11, INK, true);
}

// Paints letters only and leaves the rest of the rectangle as it was. The words are those of the
// dashboard in bold, which runs wider than the regular weight there.
void WebLinkLit(cairo_t* cr, const TexelRect& r) {
    Text(cr, "pomly.example", r.left + r.Width() / 2.0, r.top + r.Height() / 2.0 + 0.5, 8.5, AMBER, true);
}

void PartnerLink(cairo_t* cr, const TexelRect& r) {
    Text(cr, "maps by our partner", r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 9.6, CREAM_DIM, false);
}

// Bold at the same size as PartnerLink, therefore wider: a rectangle meant for both has to be
// measured by this one.
void PartnerLinkLit(cairo_t* cr, const TexelRect& r) {
    Text(cr, "maps by our partner", r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 9.6, AMBER, true);
}

void ParkLit(cairo_t* cr, const TexelRect& r) { LitButton(cr, r, "PARK"); }
void TakeOffLit(cairo_t* cr, const TexelRect& r) { LitButton(cr, r, "TAKE OFF"); }

// Matches the dashboard's dark lamp in both radii. With its corner at panel 241, 68 its centre
// comes to 252.5, 80, the place of the unlit lamp.
void LampLit(cairo_t* cr, const TexelRect& r) {
    const double cx = r.left + 11.5, cy = r.top + 12;
    Circle(cr, cx, cy, 10.5);
    VerticalGradient(cr, r.top, r.bottom, CHROME, CHROME_DARK);
    cairo_fill(cr);
    // The bright spot sits 2 up and 2 left of the centre. Its small circle lies wholly within the
    // large one, so the gradient reaches every part of the glass.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 2, cy - 2, 1, cx, cy, 8);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.99, 0.85, 0.55, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.98, 0.42, 0.16, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.70, 0.10, 0.06, 1);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    Circle(cr, cx, cy, 8);
    cairo_fill(cr);
}

// A needle pointing up, the pivot at the picture's lower part, red with a cream tail.
void Needle(cairo_t* cr, const TexelRect& r, double pivotFraction) {
    const double cx = r.left + r.Width() / 2.0;
    // The fraction counts from the bottom: for a picture 40 high, 0.2 puts the pivot 8 above the
    // lower edge and 0.5 puts it in the middle. The red point takes the space above it and the
    // cream tail the space below.
    const double pivot = r.bottom - r.Height() * pivotFraction;
    cairo_move_to(cr, cx, r.top + 1);
    cairo_line_to(cr, cx + 3, pivot);
    cairo_line_to(cr, cx - 3, pivot);
    cairo_close_path(cr);
    Set(cr, RED);
    cairo_fill(cr);
    cairo_move_to(cr, cx - 2.5, pivot);
    cairo_line_to(cr, cx + 2.5, pivot);
    cairo_line_to(cr, cx + 1.5, r.bottom - 1);
    cairo_line_to(cr, cx - 1.5, r.bottom - 1);
    cairo_close_path(cr);
    Set(cr, CREAM_DIM);
    cairo_fill(cr);
}

void AltimeterNeedle(cairo_t* cr, const TexelRect& r) { Needle(cr, r, 0.2); }
// With the pivot in the middle the red and the cream end are equally long, while the altimeter's
// needle has a long point and a short tail.
void CompassNeedle(cairo_t* cr, const TexelRect& r) { Needle(cr, r, 0.5); }

// The cap fills only a radius of 5 around a centre 10.5 from the corner, so a clear border remains
// around it in the rectangle.
void PivotCap(cairo_t* cr, const TexelRect& r) {
    const double cx = r.left + 10.5, cy = r.top + 10.5;
    Circle(cr, cx, cy, 5);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 1.5, cy - 1.5, 0.5, cx, cy, 5);
    cairo_pattern_add_color_stop_rgba(p, 0, CHROME.r, CHROME.g, CHROME.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, CHROME_DARK.r, CHROME_DARK.g, CHROME_DARK.b, 1);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_fill(cr);
}

// A glass reflection over the upper half of a dial.
void DialGlass(cairo_t* cr, const TexelRect& r) {
    const double cx = r.left + r.Width() / 2.0, cy = r.top + 43;
    cairo_save(cr);
    Clip(cr, r);
    cairo_new_sub_path(cr);
    // Cairo's angles start at the right and grow clockwise on the screen, so PI to 2 PI is the
    // upper half. The path follows the outer arc from left to right and comes back along a second
    // one, centred 14 lower with radius 34. At the middle the crescent runs from row 7 to row 23,
    // 16 rows in all.
    cairo_arc(cr, cx, cy, 36, PI * 1.05, PI * 1.95);
    cairo_arc_negative(cr, cx, cy + 14, 34, PI * 1.85, PI * 1.15);
    cairo_close_path(cr);
    // Fades from 30 percent to 2 percent opacity over the crescent's height, so that the dial
    // stays readable through it.
    VerticalGradient(cr, r.top + 6, r.top + 30, {0.94, 0.94, 0.94, 0.30}, {0.94, 0.94, 0.94, 0.02});
    cairo_fill(cr);
    cairo_restore(cr);
}

// The line is 3 wide around a path 1.5 inside the rectangle, so the frame fills the outer three
// texels exactly. The middle stays clear but for a faint sheen on its upper half, so what lies
// beneath shows through.
void SpeedFrame(cairo_t* cr, const TexelRect& r) {
    RoundRect(cr, r.left + 1.5, r.top + 1.5, r.Width() - 3, r.Height() - 3, 5);
    Set(cr, CHROME);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_rectangle(cr, r.left + 4, r.top + 4, r.Width() - 8, (r.Height() - 8) / 2.0);
    Set(cr, WithAlpha(CHROME, 0.15));
    cairo_fill(cr);
}

// An outline only; the inside is left unpainted.
void CounterWindow(cairo_t* cr, const TexelRect& r) {
    RoundRect(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1, 3);
    Set(cr, CHROME);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The speed read-out shows rows 0 to 16 of its cells inside its frame: the digits sit there.
void CounterDigits(cairo_t* cr, const TexelRect& r) {
    const double w = r.Width() / 10.0;
    for (int d = 0; d < 10; ++d) {
        const std::string digit(1, char('0' + d));
        // The centre is fixed at 7.5 and not at half the height as in DigitCells, so a taller
        // rectangle adds empty rows below the digits and doesn't move them.
        Text(cr, digit.c_str(), r.left + w * d + w / 2, r.top + 7.5, 17, CREAM);
    }
}

// The altitude counter's own narrow cells, drawn almost as they are shown: digits a cell
// high, squeezed to the cell's width.
void AltitudeDigits(cairo_t* cr, const TexelRect& r) {
    const double w = r.Width() / 10.0;
    for (int d = 0; d < 10; ++d) {
        const std::string digit(1, char('0' + d));
        cairo_save(cr);
        // The origin moves to the cell's centre before the squeeze, so the digit narrows around
        // its own middle. The other way round, the offset too would shrink to 0.78 of its length.
        // Save and restore around each digit keep these changes from piling up.
        cairo_translate(cr, r.left + w * d + w / 2, r.top + r.Height() / 2.0);
        cairo_scale(cr, 0.78, 1);
        Text(cr, digit.c_str(), 0, 0, 13.5, CREAM);
        cairo_restore(cr);
    }
}
void MilesDigits(cairo_t* cr, const TexelRect& r) { DigitCells(cr, r, 10, 20); }
void TenthsDigits(cairo_t* cr, const TexelRect& r) {
    const double w = r.Width() / 10.0;
    for (int d = 0; d < 10; ++d) {
        // Each plate is 1 narrower than its cell on either side, which leaves a gap of 2 between
        // neighbours. All plates are painted before DigitCells writes the figures on top of them.
        RoundRect(cr, r.left + w * d + 1, r.top + 1, w - 2, r.Height() - 2, 2);
        Set(cr, RED);
        cairo_fill(cr);
    }
    DigitCells(cr, r, 10, 16);
}

// The name tells the state of the mute and the words the state of the sound: with the mute off the
// picture reads SOUND ON.
void MuteOff(cairo_t* cr, const TexelRect& r) {
    Text(cr, "SOUND ON", r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 8, CREAM_DIM, true);
}

void MuteOn(cairo_t* cr, const TexelRect& r) {
    Text(cr, "MUTED", r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 8, AMBER, true);
}

// A groove that stretches sideways: every column alike.
void VolumeTrack(cairo_t* cr, const TexelRect& r) {
    // The groove fills rows 4 to 9 and its light lower edge row 10. It has no end caps, as
    // stretching would pull them out of shape.
    cairo_rectangle(cr, r.left, r.top + 4, r.Width(), 6);
    VerticalGradient(cr, r.top + 4, r.top + 10, TEAL_DEEP, TEAL_DARK);
    cairo_fill(cr);
    cairo_rectangle(cr, r.left, r.top + 10, r.Width(), 1);
    Set(cr, WithAlpha(CREAM, 0.7));
    cairo_fill(cr);
}

// The line at 1.5 leaves one clear column at each side, while at top and bottom the outline
// touches the edge of the rectangle.
void VolumeThumb(cairo_t* cr, const TexelRect& r) {
    RoundRect(cr, r.left + 1.5, r.top + 0.5, r.Width() - 3, r.Height() - 1, 4);
    VerticalGradient(cr, r.top, r.bottom, CREAM, CREAM_DIM);
    cairo_fill_preserve(cr);
    Set(cr, TEAL_DEEP);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void CheckBox(cairo_t* cr, const TexelRect& r) {
    RoundRect(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1, 2);
    Set(cr, NIGHT);
    cairo_fill_preserve(cr);
    Set(cr, CREAM);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Draws the empty box first, so both states have the same outline. The tick's points are fixed
// offsets from 2.5 to 8.5 across, which centres it in a box 11 wide; another size would need new
// ones.
void CheckBoxChecked(cairo_t* cr, const TexelRect& r) {
    CheckBox(cr, r);
    cairo_move_to(cr, r.left + 2.5, r.top + 5.5);
    cairo_line_to(cr, r.left + 4.5, r.top + 8);
    cairo_line_to(cr, r.left + 8.5, r.top + 2.5);
    Set(cr, AMBER);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

void TrackBar(cairo_t* cr, const TexelRect& r) {
    cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    Set(cr, TEAL_DEEP);
    cairo_fill(cr);
    cairo_rectangle(cr, r.left + 0.5, r.top + r.Height() / 2.0 - 1, r.Width() - 1, 2);
    Set(cr, WithAlpha(CREAM, 0.5));
    cairo_fill(cr);
}

// Covers the whole rectangle and sets a triangle 10 wide and 6 high on its centre. The flag only
// swaps the rows of base and tip, so the two directions mirror each other exactly.
void Arrow(cairo_t* cr, const TexelRect& r, bool up) {
    cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    VerticalGradient(cr, r.top, r.bottom, TEAL, TEAL_DARK);
    cairo_fill(cr);
    const double cx = r.left + r.Width() / 2.0, cy = r.top + r.Height() / 2.0;
    cairo_move_to(cr, cx - 5, cy + (up ? 3 : -3));
    cairo_line_to(cr, cx + 5, cy + (up ? 3 : -3));
    cairo_line_to(cr, cx, cy + (up ? -3 : 3));
    cairo_close_path(cr);
    Set(cr, CREAM);
    cairo_fill(cr);
}

void ArrowUp(cairo_t* cr, const TexelRect& r) { Arrow(cr, r, true); }
void ArrowDown(cairo_t* cr, const TexelRect& r) { Arrow(cr, r, false); }

// Unlike VolumeThumb, it keeps one clear texel on all four sides.
void Thumb(cairo_t* cr, const TexelRect& r) {
    RoundRect(cr, r.left + 1.5, r.top + 1.5, r.Width() - 3, r.Height() - 3, 4);
    VerticalGradient(cr, r.top, r.bottom, CREAM, CREAM_DIM);
    cairo_fill_preserve(cr);
    Set(cr, TEAL_DEEP);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Plain colours: one texel each, sampled at its centre.
void Solid(cairo_t* cr, const TexelRect& r, Color color, int padding = 0) {
    // Padding paints outside r on every side: one texel with a padding of 1 becomes a block of 3
    // by 3. Filtered sampling near the edge of the texel then mixes in the same colour and not
    // that of another picture.
    cairo_rectangle(cr, r.left - padding, r.top - padding, r.Width() + 2 * padding, r.Height() + 2 * padding);
    Set(cr, color);
    cairo_fill(cr);
}

void ComboField(cairo_t* cr, const TexelRect& r) { Solid(cr, r, TEAL_DEEP); }
void ComboList(cairo_t* cr, const TexelRect& r) { Solid(cr, r, CREAM); }
// Stretched over a whole list row, so its neighbours carry the same colour.
void ComboSelection(cairo_t* cr, const TexelRect& r) { Solid(cr, r, TEAL_DARK, 1); }

void ComboButton(cairo_t* cr, const TexelRect& r) { Arrow(cr, r, false); }

void EditorBackground(cairo_t* cr, const TexelRect& r) { Solid(cr, r, {0.78, 0.80, 0.74}); }

// The states differ only in their fill, so exchanging one picture for another doesn't shift the
// ring. The centre is fixed at 10 from the corner.
void Slot(cairo_t* cr, const TexelRect& r, Color fill) {
    Circle(cr, r.left + 10, r.top + 10, 7.5);
    Set(cr, fill);
    cairo_fill_preserve(cr);
    Set(cr, TEAL_DEEP);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// The fill is partly transparent, so whatever lies behind an empty slot shows through.
void SlotEmpty(cairo_t* cr, const TexelRect& r) { Slot(cr, r, WithAlpha(CREAM, 0.4)); }
void SlotFilled(cairo_t* cr, const TexelRect& r) { Slot(cr, r, TEAL); }
void SlotCurrent(cairo_t* cr, const TexelRect& r) { Slot(cr, r, AMBER); }

void ToPanel(cairo_t* cr, const TexelRect& r) {
    Plate(cr, r.left, r.top, r.Width(), r.Height(), 3, TEAL, TEAL_DARK, CREAM);
    Text(cr, "PANEL", r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 7, CREAM);
}

void Quit(cairo_t* cr, const TexelRect& r) {
    Plate(cr, r.left, r.top, r.Width(), r.Height(), 3, {0.95, 0.35, 0.28}, RED, CREAM);
    // The cross is tied to all four edges, so it stretches with the rectangle; the one in CloseLit
    // has a fixed size.
    cairo_move_to(cr, r.left + 4, r.top + 3);
    cairo_line_to(cr, r.right - 4, r.bottom - 3);
    cairo_move_to(cr, r.right - 4, r.top + 3);
    cairo_line_to(cr, r.left + 4, r.bottom - 3);
    Set(cr, CREAM);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
}

void ToOtherEditor(cairo_t* cr, const TexelRect& r) {
    Plate(cr, r.left, r.top, r.Width(), r.Height(), 4, TEAL, TEAL_DARK, CREAM);
    const double cy = r.top + r.Height() / 2.0;
    cairo_move_to(cr, r.left + 6, cy - 5);
    cairo_line_to(cr, r.right - 5, cy);
    cairo_line_to(cr, r.left + 6, cy + 5);
    cairo_close_path(cr);
    Set(cr, CREAM);
    cairo_fill(cr);
}

// Text centres the symbol by its ink, so signs that sit high or low on the line still come to the
// middle of the plate.
void EditorIcon(cairo_t* cr, const TexelRect& r, const char* symbol) {
    Plate(cr, r.left, r.top, r.Width(), r.Height(), 4, TEAL, TEAL_DARK, CREAM);
    Text(cr, symbol, r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 12, CREAM);
}

// The way out of the editor: an amber plate with a back arrow and the word, unlike any
// other editor button.
void LeaveEditor(cairo_t* cr, const TexelRect& r) {
    Plate(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1, 5, {0.98, 0.72, 0.30}, {0.86, 0.50, 0.12},
          TEAL_DEEP);
    const double cy = r.top + r.Height() / 2.0;
    // The arrow and the word sit at fixed distances from the left edge, with the word centred on
    // 36, so a wider rectangle leaves room only on the right.
    cairo_move_to(cr, r.left + 5, cy);
    cairo_line_to(cr, r.left + 13, cy - 6);
    cairo_line_to(cr, r.left + 13, cy + 6);
    cairo_close_path(cr);
    Set(cr, TEAL_DEEP);
    cairo_fill(cr);
    Text(cr, "PANEL", r.left + 36, cy, 9, TEAL_DEEP);
}

// A blank sheet with a plus: empty fields for a new animation.
void NewAnimationIcon(cairo_t* cr, const TexelRect& r) {
    Plate(cr, r.left, r.top, r.Width(), r.Height(), 4, TEAL, TEAL_DARK, CREAM);
    cairo_rectangle(cr, r.left + 5.5, r.top + 4.5, 8, 11);
    Set(cr, CREAM);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The plus is centred at 14, 14, next to the sheet's lower right corner at 13.5, 15.5.
    Text(cr, "+", r.left + 14, r.top + 14, 8, CREAM);
}

// The plate stays 1 inside at the sides and 3 at top and bottom, so buttons in touching rectangles
// still look apart. The insets are equal on opposite sides, so the symbol can use the centre of
// the full rectangle.
void TransportButton(cairo_t* cr, const TexelRect& r, const char* symbol) {
    Plate(cr, r.left + 1, r.top + 3, r.Width() - 2, r.Height() - 6, 5, TEAL, TEAL_DARK, CREAM);
    Text(cr, symbol, r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 12, CREAM);
}

void TransportBar(cairo_t* cr, const TexelRect& r) {
    Plate(cr, r.left, r.top, r.Width(), r.Height(), 8, TEAL_DEEP, NIGHT, CREAM_DIM);
}

// --- Texture 1 -----------------------------------------------------------------

// Soft clouds that repeat seamlessly across the texture's width (the strips scroll and
// wrap around it).
void CloudBand(cairo_t* cr, const TexelRect& r) {
    const double width = r.Width();
    struct Puff {
        double x, y, rx, ry;
    };
    // Centre and radii of each puff, counted from the corner of the rectangle.
    static constexpr Puff PUFFS[] = {{40, 26, 34, 12}, {70, 20, 22, 12}, {170, 30, 40, 10}, {260, 22, 28, 11},
                                     {330, 28, 20, 8},  {540, 24, 36, 12}, {600, 30, 24, 9}, {700, 22, 30, 11}};
    for (double shift : {-width, 0.0, width})
        for (const Puff& puff : PUFFS) {
            // Each puff is painted in three places a width apart, so the part that crosses one
            // edge comes in again at the other. If the width were 720, the puff at 700 with radius
            // 30 would reach 730, and its copy at -20 would fill the first 10 columns.
            cairo_save(cr);
            cairo_translate(cr, r.left + puff.x + shift, r.top + puff.y);
            cairo_scale(cr, puff.rx, puff.ry);
            Circle(cr, 0, 0, 1);
            // Cairo keeps the path as it was transformed when added, so the circle remains an
            // ellipse after the restore.
            cairo_restore(cr);
            Set(cr, WithAlpha(CREAM, 0.22));
            // Filled puff by puff, so overlaps grow denser: two layers of 0.22 give 1 - 0.78 *
            // 0.78, about 0.39. One fill for all of them would come out flat.
            cairo_fill(cr);
        }
    // The mail page's title shares these texels: the strips scroll it past every page and
    // the mail page shows it across its tabs, so all it holds is a faint streak on the
    // rows that fall on the line under the tabs (its rows 11 and 12).
    cairo_pattern_t* streak = cairo_pattern_create_linear(386, 0, 483, 0);
    // The colour stays the same along the streak and only its opacity changes, from 0 to 0.3 at
    // the middle and back to 0, so it has no visible ends.
    cairo_pattern_add_color_stop_rgba(streak, 0, CREAM.r, CREAM.g, CREAM.b, 0);
    cairo_pattern_add_color_stop_rgba(streak, 0.5, CREAM.r, CREAM.g, CREAM.b, 0.3);
    cairo_pattern_add_color_stop_rgba(streak, 1, CREAM.r, CREAM.g, CREAM.b, 0);
    // These are positions in the texture, not offsets from r as for the puffs, and they have to
    // agree with the gradient's ends at 386 and 483. Moving the band means changing both.
    cairo_rectangle(cr, 386, 11, 97, 2);
    cairo_set_source(cr, streak);
    cairo_pattern_destroy(streak);
    cairo_fill(cr);
}

void MailHeading(cairo_t* cr, const TexelRect& r) {
    Text(cr, "Tell a friend about Zephra", r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 15, CREAM, true);
}

void RecipientMissing(cairo_t* cr, const TexelRect& r) {
    Text(cr, "Type your friend's e-mail address first", r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 12.5,
         AMBER, true);
}

// Filled without a line, so the path's half-texel inset leaves the outermost texels half covered,
// which softens the edge.
void FieldFrame(cairo_t* cr, const TexelRect& r) {
    RoundRect(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1, 3);
    Set(cr, WithAlpha(TEAL_DEEP, 0.85));
    cairo_fill(cr);
}

// Aligned left, so captions of different lengths start in the same column.
void Caption(cairo_t* cr, const TexelRect& r, const char* text) {
    Text(cr, text, r.left + 1, r.top + r.Height() / 2.0, 9.5, CREAM, false, LEFT);
}

void SendButton(cairo_t* cr, const TexelRect& r) {
    Plate(cr, r.left, r.top, r.Width(), r.Height(), 7, TEAL_DARK, TEAL_DEEP, CREAM);
    Text(cr, "SEND", r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 12, CREAM);
}

// Plate and label have the same measures as in SendButton; only the colours change.
void SendButtonLit(cairo_t* cr, const TexelRect& r) {
    Plate(cr, r.left, r.top, r.Width(), r.Height(), 7, AMBER, AMBER_DEEP, CREAM);
    Text(cr, "SEND", r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 12, INK);
}

void AboutPicture(cairo_t* cr, const TexelRect& r) {
    RoundRect(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1, 10);
    Set(cr, WithAlpha(NIGHT, 0.85));
    cairo_fill(cr);
    Text(cr, "ZEPHRA", r.left + 140, r.top + 24, 22, CREAM);
    Text(cr, "a little flying car for your desktop", r.left + 140, r.top + 48, 10, CREAM_DIM, false);
    const char* lines[] = {"Spin it with the left button,", "move it with the middle one,",
                           "double-click a door to open it.", "Take off and steer with the mouse."};
    // The lines are centred on 140, not on the rectangle, at heights 70, 84, 98 and 112. The count
    // here has to follow the array.
    for (int i = 0; i < 4; ++i) Text(cr, lines[i], r.left + 140, r.top + 70 + 14 * i, 9.5, CREAM, false);
}

void PageBackground(cairo_t* cr, const TexelRect& r) {
    // Drawing the same board as the dashboard, from the same offsets, keeps the frame and the
    // title in place when one replaces the other.
    Board(cr, r.left, r.top);
    cairo_rectangle(cr, r.left + 24, r.top + 63, 336, 2);
    Set(cr, WithAlpha(CREAM, 0.7));
    cairo_fill(cr);
    RoundRect(cr, r.left + 30.5, r.top + 70.5, 323, 152, 10);
    Set(cr, WithAlpha(TEAL_DEEP, 0.75));
    cairo_fill(cr);
    Text(cr, "pomly.example", r.left + 311, r.top + 240.5, 8.5, CREAM_DIM, false);
}

void EditArea(cairo_t* cr, const TexelRect& r) { Solid(cr, r, {0.94, 0.92, 0.86}); }
void EditBorder(cairo_t* cr, const TexelRect& r) { Solid(cr, r, TEAL_DEEP); }

// --- Texture 2 -----------------------------------------------------------------

void LinkButtonFace(cairo_t* cr, const TexelRect& r, bool lit) {
    // Both states come from this one function, so the button inside LinksPicture and the separate
    // lit one share their corner radius and lettering.
    Plate(cr, r.left, r.top, r.Width(), r.Height(), 6, lit ? AMBER : TEAL, lit ? AMBER_DEEP : TEAL_DARK, CREAM);
    Text(cr, "Visit pomly.example", r.left + r.Width() / 2.0, r.top + r.Height() / 2.0, 10, lit ? INK : CREAM);
}

// The box is only as wide as the button at its top-left corner, so that the page can show
// the button in the middle of the box and the box in the middle of the page.
constexpr double LINKS_BOX_WIDTH = 182;

void LinksPicture(cairo_t* cr, const TexelRect& r) {
    RoundRect(cr, r.left + 0.5, r.top + 0.5, LINKS_BOX_WIDTH - 1, r.Height() - 1, 10);
    Set(cr, WithAlpha(NIGHT, 0.85));
    cairo_fill(cr);
    // The button's place is given in texture coordinates, while the box follows r, so the two fit
    // together only with r at the texture's top left corner.
    LinkButtonFace(cr, {1, 1, 181, 26}, false);
    // The middle of the box, 91 from its left edge, and not of r, which may be wider than the box.
    const double cx = r.left + LINKS_BOX_WIDTH / 2;
    const char* lines[] = {"More desktop toys, news", "and the newest version", "of Zephra are waiting", "on our web site."};
    for (int i = 0; i < 4; ++i) Text(cr, lines[i], cx, r.top + 46 + 16 * i, 10.5, CREAM, false);
    Text(cr, "Thank you for flying!", cx, r.top + 122, 10.5, AMBER, true);
}

void LinkButtonLit(cairo_t* cr, const TexelRect& r) { LinkButtonFace(cr, r, true); }

void KeysPicture(cairo_t* cr, const TexelRect& r) {
    RoundRect(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1, 10);
    Set(cr, WithAlpha(NIGHT, 0.85));
    cairo_fill(cr);
    const char* keys[][2] = {{"Up, Space", "take off; climb, speed up"}, {"Arrows, mouse", "steer"},
                             {"B", "brake"},                         {"1, E", "park"},
                             {"Middle drag", "move the car"},        {"Double click", "open a door"},
                             {"F9", "animation editor"},             {"F11", "save a picture"},
                             {"Esc", "quit"}};
    // On common baselines: centring each text on its own ink would make the rows waver.
    const auto write = [&](const char* text, double x, double baseline, bool bold, Color color) {
        // Set on every call, because the two columns alternate between bold and regular and the
        // text keeps the last font chosen.
        Font(cr, 10, bold);
        Set(cr, color);
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, text);
    };
    for (int i = 0; i < 9; ++i) {
        // Rounding puts the baselines on whole texels. From a whole r.top they fall at 14, 30, 45,
        // 61 and so on, in steps of 16 and 15 by turns, and the ninth at 138.
        const double baseline = std::round(r.top + 14 + 15.5 * i);
        write(keys[i][0], r.left + 10, baseline, true, AMBER);
        write(keys[i][1], r.left + 112, baseline, false, CREAM);
    }
}

// The rings of the car-size buttons (panel 95, 91 and 95, 135, 37 × 32) sit 19 pixels
// down their buttons; the slider lies across rows 78 to 90.
void SettingsPicture(cairo_t* cr, const TexelRect& r) {
    RoundRect(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1, 10);
    Set(cr, WithAlpha(NIGHT, 0.85));
    cairo_fill(cr);
    Text(cr, "Larger car", r.left + 40, r.top + 13, 10.5, CREAM, false, LEFT);
    // 44 below the first caption, the same distance as between the two buttons at panel rows 91
    // and 135.
    Text(cr, "Smaller car", r.left + 40, r.top + 57, 10.5, CREAM, false, LEFT);
    Text(cr, "Volume", r.left + 6, r.top + 102, 10, CREAM, true, LEFT);
    Text(cr, "hold F for fine steps", r.right - 8, r.top + 102, 10, CREAM_DIM, false, RIGHT);
}

void SizeFace(cairo_t* cr, const TexelRect& r, bool lit) {
    const double cx = r.left + r.Width() / 2.0, cy = r.top + 19;
    Circle(cr, cx, cy, 10.5);
    // The gradient follows the ring and not the rectangle, since the ring's centre is fixed at row
    // 19 whatever the height.
    VerticalGradient(cr, cy - 10.5, cy + 10.5, CHROME, CHROME_DARK);
    cairo_fill(cr);
    Circle(cr, cx, cy, 8);
    Set(cr, lit ? AMBER : NIGHT);
    cairo_fill(cr);
    if (lit) {
        Circle(cr, cx, cy, 3.5);
        Set(cr, INK);
        cairo_fill(cr);
    }
}

// The car-size button that is lit is the size the car can change to, the unlit one the
// size it has: the unlit picture carries the chosen dot, so the pair reads as a choice.
void SizeButton(cairo_t* cr, const TexelRect& r) { SizeFace(cr, r, true); }
void SizeButtonLit(cairo_t* cr, const TexelRect& r) { SizeFace(cr, r, false); }

}  // namespace skin::draw
