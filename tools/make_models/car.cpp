// The flying car: a rounded two-tone hull with a bubble canopy whose halves are the
// gull-wing doors, four wings that fold up about their roots with a ducted fan
// nacelle at each tip, and a rear bay (hatch, twin fins, spoiler and booster).
// Every part is modelled in the car's space at rest; its frame sits at its hinge.
#include <cmath>
#include <map>
#include <stdexcept>

#include "car_frame_table.h"
#include "materials.h"
#include "models.h"

namespace make_models {

using namespace platform;

namespace {

constexpr float PI = 3.14159265358979f;

// --- Hull: a superellipsoid loft along z, flat-bottomed, lower at the nose ---------

constexpr float HULL_MID_Z = 0.15f, HULL_HALF_LENGTH = 6.6f, HULL_HALF_WIDTH = 2.75f;

float HullT(float z) { return (z - HULL_MID_Z) / HULL_HALF_LENGTH; }
float HullV(float z) { return 0.5f * (HullT(z) + 1); }

float Envelope(float t, float pFront, float pBack) {
    const float p = t > 0 ? pFront : pBack;
    return std::pow(std::max(0.0f, 1 - std::pow(std::fabs(t), p)), 1 / p);
}

// u runs round the section from the bottom (0) over the right side (0.25), the top
// (0.5) and the left side (0.75); v from the tail (0) to the nose (1).
Vector3 HullPosition(float u, float v) {
    const float t = 2 * v - 1;
    const float top = 0.30f - 0.95f * Smooth(0.30f, 1.0f, t) - 0.15f * Smooth(0.6f, 1.0f, -t);
    const float bottom = CAR_UNDERSIDE + 1.1f * Smooth(0.35f, 1.0f, t) + 0.7f * Smooth(0.55f, 1.0f, -t);
    const float cy = 0.5f * (top + bottom);
    const float hh = 0.5f * (top - bottom) * Envelope(t, 2.2f, 3.0f);
    const float hw = HULL_HALF_WIDTH * Envelope(t, 2.4f, 3.2f);
    Vector2 q = Superellipse(-PI / 2 + 2 * PI * u, 2.8f);
    return {hw * q.x, cy + hh * q.y, HULL_MID_Z + HULL_HALF_LENGTH * t};
}

Vector3 HullOutward(float u, float v) {
    Vector3 n = SurfaceNormal(HullPosition, u, v);
    Vector3 p = HullPosition(u, v);
    Vector3 axis{0, HullPosition(0.5f, v).y - 1.5f, p.z};
    return Dot(n, p - axis) < 0 ? -n : n;
}

float DeckY(float z) { return HullPosition(0.5f, HullV(z)).y; }

// The hull's grid: steps round its section, and rows from tail to nose, closer
// together towards both ends where the outline turns fast.
constexpr int HULL_SEGMENTS = 32, HULL_ROWS = 26;

float HullRow(float w) {
    const float t = 2 * w - 1;
    return 0.5f * (1 + 0.65f * t + 0.35f * std::sin(t * PI / 2));
}

// --- Canopy: a bubble on the deck; u from the left base (0) over the roof to the right
// base (1), v from its rear (0) to its front (1) -------------------------------------

constexpr float CANOPY_Z = -0.3f, CANOPY_HALF_LENGTH = 3.0f, CANOPY_HALF_WIDTH = 1.9f, CANOPY_HEIGHT = 2.2f,
                CANOPY_BASE = 0.05f;

Vector3 CanopyPosition(float u, float v) {
    const float t = 2 * v - 1;
    const float s = Envelope(t, 1.9f, 2.5f);
    Vector2 q = Superellipse(PI * (1 - u), 2.4f);
    return {CANOPY_HALF_WIDTH * s * q.x, CANOPY_BASE + CANOPY_HEIGHT * std::pow(s, 0.7f) * q.y,
            CANOPY_Z + CANOPY_HALF_LENGTH * t};
}

const Vector3 CANOPY_INSIDE{0, 0.6f, CANOPY_Z};

enum class CanopyPart { FRAME, WINDSCREEN, DOOR_L, GLASS_L, DOOR_R, GLASS_R, REAR_WINDOW_L, REAR_WINDOW_R };

// Each door is a whole flank of the canopy, from the windscreen pillar round to the tail,
// with its side window and a quarter light behind it, so that the doors are a good part
// of what is seen from behind, where the parked car is first seen. The narrow roof strip
// between the hinges carries the split rear window.
constexpr float DOOR_HINGE_L = 0.45f, DOOR_HINGE_R = 0.55f;

CanopyPart ClassifyCanopy(float u, float t) {
    const bool glassRows = (t > -0.34f && t < 0.27f) || (t > -0.80f && t < -0.48f);
    if (t > 0.40f && t < 0.93f && u > 0.10f && u < 0.90f) return CanopyPart::WINDSCREEN;
    if (t < 0.32f && u < DOOR_HINGE_L) return glassRows && u > 0.10f && u < 0.42f ? CanopyPart::GLASS_L : CanopyPart::DOOR_L;
    if (t < 0.32f && u > DOOR_HINGE_R) return glassRows && u > 0.58f && u < 0.90f ? CanopyPart::GLASS_R : CanopyPart::DOOR_R;
    if (t > -0.86f && t < -0.48f && u > 0.46f && u < 0.50f) return CanopyPart::REAR_WINDOW_L;
    if (t > -0.86f && t < -0.48f && u > 0.50f && u < 0.54f) return CanopyPart::REAR_WINDOW_R;
    return CanopyPart::FRAME;
}

// Quads per unit of the canopy's (u, v) for its skin, and for the lining inside, which
// is only seen through the glass or on an open door and needs less; a coarser level
// takes its share of them.
constexpr float CANOPY_SKIN_CELLS = 15, CANOPY_LINING_CELLS = 9;

int CanopySteps(float span, float cellsPerUnit, int least) {
    return std::max(least, static_cast<int>(std::lround(span * cellsPerUnit)));
}

// Adds every cell of the canopy that belongs to `part`: its outer skin, its lining
// inside (so that an open door shows a finished interior), or both. The skin's steps
// depend only on a cell's span, so neighbouring cells meet without cracks.
void AddCanopyPart(Mesh& mesh, CanopyPart part, const Material& outer, bool skin, bool lined, const Detail& d) {
    const float skinCells = CANOPY_SKIN_CELLS * d.share, liningCells = CANOPY_LINING_CELLS * d.share;
    static const float U[] = {0, 0.10f, 0.42f, 0.45f, 0.46f, 0.50f, 0.54f, 0.55f, 0.58f, 0.90f, 1};
    static const float T[] = {-1, -0.86f, -0.80f, -0.48f, -0.40f, -0.34f, 0.27f, 0.32f, 0.40f, 0.93f, 1};
    constexpr int NU = int(std::size(U)), NT = int(std::size(T));
    for (int i = 0; i + 1 < NU; ++i) {
        for (int j = 0; j + 1 < NT; ++j) {
            const float u0 = U[i], u1 = U[i + 1], v0 = 0.5f * (T[j] + 1), v1 = 0.5f * (T[j + 1] + 1);
            if (ClassifyCanopy(0.5f * (u0 + u1), 0.5f * (T[j] + T[j + 1])) != part) continue;
            // The canopy closes fast at its ends, so the end rows keep a step inside.
            const int nu = CanopySteps(u1 - u0, skinCells, 1);
            const int nv = CanopySteps(v1 - v0, skinCells, j == 0 || j + 2 == NT ? 2 : 1);
            auto at = [=](float a, float b) { return Vector2{u0 + (u1 - u0) * a, v0 + (v1 - v0) * b}; };
            if (skin) {
                AddSurface(mesh, outer, nu, nv, [&](float a, float b) {
                    Vector2 p = at(a, b);
                    return SurfacePoint{CanopyPosition(p.x, p.y), {a, b}, SurfaceNormal(CanopyPosition, p.x, p.y)};
                }, CANOPY_INSIDE);
            }
            if (!lined) continue;
            AddSurfaceInward(mesh, looks::INTERIOR, CanopySteps(u1 - u0, liningCells, 1),
                             CanopySteps(v1 - v0, liningCells, 1), [&](float a, float b) {
                Vector2 p = at(a, b);
                Vector3 n = SurfaceNormal(CanopyPosition, p.x, p.y);
                Vector3 pos = CanopyPosition(p.x, p.y);
                if (Dot(n, pos - CANOPY_INSIDE) < 0) n = -n;
                return SurfacePoint{pos - n * 0.05f, {a, b}, n};
            }, CANOPY_INSIDE);
        }
    }
}

Matrix Placement(Vector3 at, float yaw = 0) { return MatrixRotationY(yaw) * MatrixTranslation(at.x, at.y, at.z); }

// --- Body, cabin and fixed trim ----------------------------------------------------

Mesh BodyMesh(const Detail& d) {
    Mesh m;
    // Steps round in fours, so that the section's top, bottom and widest points are kept.
    const int rounds = 4 * d.Steps(HULL_SEGMENTS / 4, 4), rows = d.Steps(HULL_ROWS, 10, 8);
    AddSurface(m, looks::BODY, rounds, rows, [](float u, float w) {
        const float v = HullRow(w);
        return SurfacePoint{HullPosition(u, v), {u, v}, SurfaceNormal(HullPosition, u, v)};
    }, {0, -1.3f, HULL_MID_Z});
    // The canopy's fixed frame in the body's teal, so that the cream doors read as doors.
    AddCanopyPart(m, CanopyPart::FRAME, looks::TEAL, true, true, d);

    // Chrome belt line along both sides, over the seam of the two paint tones.
    for (float u : {0.27f, 0.73f}) {
        std::vector<Vector3> path;
        const int steps = d.Steps(16, 6);
        for (int k = 0; k <= steps; ++k) {
            const float v = 0.04f + 0.92f * float(k) / float(steps);
            path.push_back(HullPosition(u, v) + HullOutward(u, v) * 0.03f);
        }
        AddTube(m, looks::CHROME, path, 0.06f, 4);
    }
    // Chin bumper round the nose and a rear bumper round the tail.
    for (float v : {0.955f, 0.05f}) {
        std::vector<Vector3> path;
        const int steps = d.Steps(10, 4);
        for (int k = 0; k <= steps; ++k) {
            const float u = 0.80f + 0.40f * float(k) / float(steps);
            const float uu = u - std::floor(u);
            path.push_back(HullPosition(uu, v) + HullOutward(uu, v) * 0.05f);
        }
        AddTube(m, looks::CHROME, path, 0.09f, 4);
    }
    // Round headlights: the car's friendly eyes.
    for (float u : {0.38f, 0.62f}) {
        const float v = 0.91f;
        Vector3 p = HullPosition(u, v), n = HullOutward(u, v);
        AddStud(m, looks::HEAD_LAMP, p + n * 0.03f, n, 0.5f, 0.13f, 2.4f, d.Steps(10, 6), d.Steps(4, 2));
        AddRing(m, looks::CHROME, p + n * 0.04f, n, 0.52f, 0.07f, 0.07f, d.Steps(10, 6), 3);
    }
    // Cabin: two seats, a dashboard and a steering yoke, seen through the glass.
    const float floor = DeckY(-0.6f);
    for (float x : {-0.78f, 0.78f}) {
        AddRoundedBox(m, looks::INTERIOR, {x, floor + 0.22f, -0.55f}, {0.55f, 0.2f, 0.55f}, 4, 8, d.Steps(4, 2));
        AddRoundedBox(m, looks::INTERIOR, {x, floor + 0.80f, -1.15f}, {0.52f, 0.62f, 0.17f}, 4, 8, d.Steps(4, 2));
    }
    AddRoundedBox(m, looks::DARK_METAL, {0, DeckY(1.6f) + 0.42f, 1.65f}, {1.55f, 0.26f, 0.38f}, 4, 8, d.Steps(4, 2));
    AddRing(m, looks::CHROME, {-0.78f, DeckY(1.2f) + 0.85f, 1.2f}, {0, 0.45f, 1}, 0.26f, 0.035f, 0.035f, d.Steps(10, 6),
            3);
    return m;
}

Mesh CanopyMesh(CanopyPart part, const Material& look, const Detail& d) {
    Mesh m;
    AddCanopyPart(m, part, look, true, false, d);
    return m;
}

Mesh CanopyLining(CanopyPart part, const Detail& d) {
    Mesh m;
    AddCanopyPart(m, part, looks::INTERIOR, false, true, d);
    return m;
}

// A patch of the hull surface lifted a little off it, textured 0 … 1 across.
Mesh DecalMesh(float u0, float u1, float v0, float v1, bool rightSide) {
    Mesh m;
    AddSurface(m, looks::DECAL, 4, 8, [=](float a, float b) {
        const float u = u0 + (u1 - u0) * a, v = v0 + (v1 - v0) * b;
        Vector3 n = HullOutward(u, v);
        // Reads left to right from either side: along the car's length, top row up.
        Vector2 uv = rightSide ? Vector2{b, 1 - a} : Vector2{1 - b, a};
        return SurfacePoint{HullPosition(u, v) + n * 0.02f, uv, n};
    }, {0, -1.3f, HULL_MID_Z});
    return m;
}

Mesh TailLampMesh(const Detail& d) {
    Mesh m;
    for (float u : {0.36f, 0.64f}) {
        const float v = 0.035f;
        Vector3 p = HullPosition(u, v), n = HullOutward(u, v);
        AddStud(m, looks::TAIL_LAMP, p + n * 0.02f, n, 0.34f, 0.09f, 2.4f, d.Steps(10, 6), d.Steps(4, 2));
        AddRing(m, looks::CHROME, p + n * 0.03f, n, 0.36f, 0.05f, 0.05f, d.Steps(10, 6), 3);
    }
    return m;
}

// --- Corners: wing root, folding wing and ducted-fan nacelle ----------------------

struct Corner {
    std::string prefix;  // "LF_", "RF_", "LB_", "RB_"
    float side;          // +1 right, −1 left
    float z;             // wing station
};

constexpr float NACELLE_X = 6.45f;
// The nacelle's pieces are modelled for a duct of radius 1 and built this much larger.
constexpr float NACELLE_SCALE = 1.3f;
// Steps round the nacelle's duct, its largest round outline, and the fewest a coarser
// level keeps.
constexpr int NACELLE_SEGMENTS = 14, NACELLE_LEAST_SEGMENTS = 8;
// The fan's height in the duct, in the duct's units, and its blade count.
constexpr float FAN_HEIGHT = 0.04f;
constexpr int FAN_BLADES = 7;

// The corner's pieces by name, in the car's space at rest.
std::map<std::string, Mesh> CornerPieces(const Corner& c, Vector3 root, bool& fanAxisZ, const Detail& d) {
    std::map<std::string, Mesh> p;
    const float s = c.side;
    const float y = root.y;
    const Vector3 at{s * NACELLE_X, y, c.z - 0.35f};
    const Vector3 hub{0, 0, 0};
    const Vector3 up{0, 1, 0};
    const float tipX = s * (NACELLE_X - 0.9f * NACELLE_SCALE);
    const int ductSteps = d.Steps(NACELLE_SEGMENTS, NACELLE_LEAST_SEGMENTS);

    AddRoundedBox(p["WING_ROOT"], looks::CHROME, root, {0.32f, 0.30f, 1.25f}, 2.4f, d.Steps(8, 6), d.Steps(4, 2));
    // Even steps round a plank keep its leading and trailing edges.
    AddPlank(p["WING"], looks::TEAL, 2 * d.Steps(7, 3), d.Steps(4, 3), [=](float v) {
        const float x = root.x + (tipX - root.x) * v;
        return PlankSection{{x, y, c.z - 0.35f * v}, {0, 0, 1}, {0, 1, 0}, 2.9f - 0.8f * v, 0.36f - 0.12f * v};
    });
    AddPlank(p["WING_STRIPE"], looks::RED, 2 * d.Steps(3, 2), 3, [=](float v) {
        const float x = root.x + (tipX - root.x) * 0.9f * v;
        return PlankSection{{x, y + 0.15f - 0.05f * v, c.z + 0.55f - 0.45f * v}, {0, 0, 1}, {0, 1, 0}, 0.22f, 0.05f};
    });
    AddPlank(p["AILERON"], looks::CREAM, 2 * d.Steps(3, 2), 3, [=](float v) {
        const float f = 0.35f + 0.5f * v;
        const float x = root.x + (tipX - root.x) * f;
        const float chord = 2.9f - 0.8f * f;
        return PlankSection{{x, y, c.z - 0.35f * f - 0.5f * chord + 0.12f}, {0, 0, 1}, {0, 1, 0}, 0.4f, 0.14f};
    });
    AddStud(p["LANDING_LIGHT"], looks::HEAD_LAMP, {s * 4.0f, y - 0.16f, c.z + 0.5f}, {0, -1, 0.3f}, 0.18f, 0.05f, 2.4f,
            6, d.Steps(3, 2));
    AddBlob(p["PYLON"], looks::TEAL, {tipX, y, c.z - 0.33f}, {0.5f, 0.24f, 0.75f}, 2.4f, d.Steps(10, 6), d.Steps(5, 3));
    std::map<std::string, Mesh> unit;

    // An open duct: a deep exhaust band below and a shallow band under the intake lip,
    // joined by six struts, so that the fan turning between them is seen from the side,
    // where the parked car and the car in flight are looked at.
    AddRing(unit["COWL"], looks::TEAL, hub + up * -0.36f, up, 1.0f, 0.17f, 0.14f, ductSteps, 4);
    AddRing(unit["COWL"], looks::TEAL, hub + up * 0.37f, up, 1.0f, 0.15f, 0.07f, ductSteps, 3);
    for (int k = 0; k < 6; ++k) {
        const float a = 2 * PI * k / 6 + PI / 6;
        const Vector3 radial{std::cos(a), 0, std::sin(a)};
        AddPlank(unit["COWL"], looks::TEAL, d.Steps(4, 4, 3), 3, [=](float v) {
            return PlankSection{hub + radial * 1.02f + up * (-0.26f + 0.6f * v), Cross(up, radial), radial, 0.12f, 0.08f};
        });
    }
    AddRing(unit["INTAKE_LIP"], looks::CHROME, hub + up * 0.47f, up, 1.0f, 0.2f, 0.07f, ductSteps, 4);
    AddRing(unit["COWL_TRIM"], looks::CHROME, hub + up * -0.22f, up, 1.17f, 0.035f, 0.05f, ductSteps, 3);
    AddStud(unit["COWL_GRILLE"], looks::DARK_METAL, hub + Vector3{0, -0.36f, -1.18f}, {0, 0, -1}, 0.2f, 0.05f, 4, 8,
            d.Steps(3, 2));
    AddStud(unit["NAV_LIGHT"], s > 0 ? looks::NAV_GREEN : looks::NAV_RED, hub + Vector3{s * 1.18f, -0.36f, 0},
            {s, 0, 0}, 0.12f, 0.07f, 2.4f, 6, d.Steps(3, 2));
    // The fan's bearing sits low in the exhaust on four stators, and the hub rises from it
    // to the fan: what a double click on the middle of the fan meets, which spins it.
    AddLathe(unit["FAN_DUCT"], looks::DARK_METAL, hub, up, {{0, -0.46f}, {0.32f, -0.46f}, {0.32f, -0.34f}, {0, -0.34f}},
             d.Steps(8, 6, 4), hub + up * -0.4f);
    AddLathe(unit["FAN_DUCT"], looks::DARK_METAL, hub, up,
             {{0, -0.36f}, {0.2f, -0.36f}, {0.2f, FAN_HEIGHT - 0.05f}, {0, FAN_HEIGHT - 0.05f}}, d.Steps(8, 6, 4),
             hub + up * -0.2f);
    for (int k = 0; k < 4; ++k) {
        const float a = PI * 0.5f * k + PI * 0.25f;
        Vector3 dir{std::cos(a), 0, std::sin(a)};
        AddPlank(unit["STATOR"], looks::DARK_METAL, d.Steps(4, 4, 3), 3, [=](float v) {
            return PlankSection{hub + dir * (0.28f + 0.6f * v) + up * -0.4f, up, Cross(up, dir), 0.1f, 0.04f};
        });
    }
    for (int k = 0; k < 3; ++k) {
        const float dz = 0.5f * (k - 1);
        const float half = std::sqrt(1.0f - dz * dz) * 0.95f;
        const char* vane = k == 0 ? "VANE_1" : k == 1 ? "VANE_2" : "VANE_3";
        AddPlank(unit[vane], looks::DARK_METAL, d.Steps(4, 4, 3), 3, [=](float v) {
            return PlankSection{hub + Vector3{-half + 2 * half * v, -0.56f, dz}, {0, 0.8f, -0.6f}, {0, 0.6f, 0.8f}, 0.16f,
                                0.04f};
        });
    }
    // Seven broad, steeply pitched blades in the open band; the fan spins about the duct's
    // axis. The engine turns it 3.8 rad a frame, which steps the seven-fold pattern on by
    // 0.21 rad, a quarter of a blade's spacing, in the direction of the spin: seen frame
    // by frame the blades visibly turn forwards rather than flicker.
    for (int k = 0; k < FAN_BLADES; ++k) {
        const float a0 = 2 * PI * k / FAN_BLADES;
        AddPlank(unit["FAN"], looks::FAN, d.Steps(4, 4, 3), 3, [=](float v) {
            const float r = 0.22f + 0.62f * v;
            Vector3 radial{std::cos(a0), 0, std::sin(a0)};
            Vector3 tangent{-std::sin(a0), 0, std::cos(a0)};
            const float pitch = 0.8f - 0.3f * v;
            Vector3 chord = tangent * std::cos(pitch) + up * std::sin(pitch);
            Vector3 thick = Cross(chord, radial);
            return PlankSection{hub + radial * r + up * FAN_HEIGHT, chord, thick, 0.42f - 0.1f * v, 0.04f};
        });
    }
    AddRing(unit["BLADE_RING"], looks::CHROME, hub + up * FAN_HEIGHT, up, 0.85f, 0.02f, 0.05f, ductSteps, 3);
    AddLathe(unit["SPINNER"], looks::CHROME, hub + up * FAN_HEIGHT, up,
             {{0, -0.06f}, {0.2f, -0.06f}, {0.2f, 0.02f}, {0.14f, 0.12f}, {0, 0.16f}}, d.Steps(8, 6, 4),
             hub + up * FAN_HEIGHT);
    const Matrix place = MatrixScaling(NACELLE_SCALE, NACELLE_SCALE, NACELLE_SCALE) * MatrixTranslation(at.x, at.y, at.z);
    for (auto& [name, mesh] : unit) p[name] = Transformed(mesh, place);
    fanAxisZ = c.prefix == "LB_" || c.prefix == "RB_";
    return p;
}

// Builds one corner under `chassis`, giving the named frames of the car's table the
// pieces that belong to them; pieces without a frame of their own join `owners`.
void BuildCorner(Frame& chassis, const Corner& c, const Detail& d) {
    const float rootU = c.side > 0 ? 0.27f : 0.73f;
    const Vector3 surface = HullPosition(rootU, HullV(c.z));
    const Vector3 root{surface.x + c.side * 0.05f, surface.y, c.z};
    bool fanAxisZ = false;
    std::map<std::string, Mesh> pieces = CornerPieces(c, root, fanAxisZ, d);
    const Vector3 hub{c.side * NACELLE_X, root.y, c.z - 0.35f};
    const Vector3 fanHub = hub + Vector3{0, FAN_HEIGHT * NACELLE_SCALE, 0};
    const std::string& P = c.prefix;
    std::map<std::string, Frame*> frames;

    // Right wings fold up under a positive roll as modelled; left wings are turned
    // half round so that the same positive roll folds them up too.
    Frame& rootFrame = chassis.Add(P + "WING_ROOT", Placement(root));
    Frame& wing = rootFrame.Add(P + "WING", Placement(root, c.side > 0 ? 0 : PI));
    frames["WING_ROOT"] = &rootFrame;
    frames["WING"] = &wing;
    auto add = [&](Frame& parent, const std::string& piece, const Matrix& at) -> Frame& {
        Frame& f = parent.Add(P + piece, at);
        frames[piece] = &f;
        return f;
    };
    const Matrix atHub = Placement(hub);
    // Fans spinning about z have their z axis along the duct.
    const Matrix atFan = fanAxisZ ? MatrixRotationX(-PI / 2) * Placement(fanHub) : Placement(fanHub);
    std::map<std::string, std::string> owner;

    if (P == "LF_") {
        Frame& nacelle = add(wing, "NACELLE", atHub);
        add(wing, "PYLON", atHub);
        add(wing, "WING_STRIPE", Placement(root));
        add(wing, "AILERON", Placement(root));
        add(wing, "LANDING_LIGHT", Placement(root));
        add(nacelle, "NAV_LIGHT", atHub);
        Frame& duct = add(nacelle, "FAN_DUCT", atHub);
        add(nacelle, "VANE_1", atHub);
        add(nacelle, "VANE_2", atHub);
        add(nacelle, "VANE_3", atHub);
        add(nacelle, "INTAKE_LIP", atHub);
        Frame& cowl = add(nacelle, "COWL", atHub);
        add(cowl, "COWL_TRIM", atHub);
        add(cowl, "COWL_GRILLE", atHub);
        Frame& fan = add(duct, "FAN", atFan);
        add(fan, "SPINNER", atFan);
        owner = {{"STATOR", "FAN_DUCT"}, {"BLADE_RING", "FAN"}};
    } else {
        Frame& nacelle = add(wing, "NACELLE", atHub);
        add(wing, "PYLON", atHub);
        if (P != "RF_") add(wing, "WING_STRIPE", Placement(root));
        Frame& fan = add(nacelle, "FAN", atFan);
        add(nacelle, "NAV_LIGHT", atHub);
        Frame& vane = add(nacelle, "VANE_1", atHub);
        Frame& cowl = add(nacelle, "COWL", atHub);
        Frame& duct = add(cowl, "FAN_DUCT", atHub);
        add(cowl, "INTAKE_LIP", atHub);
        add(cowl, "COWL_TRIM", atHub);
        add(duct, "STATOR", atHub);
        if (P != "RB_") add(duct, "HUB", atHub);  // its mesh is the duct's, where picking finds it
        add(vane, "VANE_2", atHub);
        add(vane, "VANE_3", atHub);
        add(fan, "SPINNER", atFan);
        if (P == "RF_") add(fan, "BLADE_RING", atFan);
        owner = {{"WING_STRIPE", "WING"}, {"AILERON", "WING"},  {"LANDING_LIGHT", "WING"},
                 {"COWL_GRILLE", "COWL"}, {"BLADE_RING", "FAN"}};
    }
    for (auto& [name, mesh] : pieces) {
        auto f = frames.find(name);
        Frame* target = f != frames.end() ? f->second : frames.at(owner.at(name));
        Append(target->mesh, mesh);
    }
}

// --- Rear bay: group C ---------------------------------------------------------------

constexpr float BAY_Z = -3.55f, BAY_HALF_LENGTH = 1.2f, HATCH_HALF_WIDTH = 0.85f;
// The booster's mount is modelled small so that its fast lift moves it about a unit.
constexpr float BOOSTER_MOUNT_SCALE = 0.11f;

void BuildRearBay(Frame& chassis, const Detail& d) {
    const float deck = DeckY(BAY_Z);
    Frame& bay = chassis.Add("REAR_BAY", Placement({0, deck, BAY_Z}));
    AddRoundedBox(bay.mesh, looks::DARK_METAL, {0, deck - 0.02f, BAY_Z},
                  {HATCH_HALF_WIDTH + 0.05f, 0.08f, BAY_HALF_LENGTH + 0.05f}, 5, 8, d.Steps(4, 2));

    // Hatch: a lid hinged along its front edge; a positive pitch lifts it up and over.
    const Vector3 hinge{0, deck + 0.12f, BAY_Z + BAY_HALF_LENGTH};
    Frame& hatch = chassis.Add("REAR_HATCH", Placement(hinge));
    AddRoundedBox(hatch.mesh, looks::CREAM, {0, deck + 0.12f, BAY_Z}, {HATCH_HALF_WIDTH, 0.14f, BAY_HALF_LENGTH}, 3.2f,
                  4 * d.Steps(3, 2), d.Steps(5, 3));

    // Fins lie flat on the deck, pointing inwards from a hinge at their outer edge,
    // and roll out to stand up, leaning outwards.
    for (int k = 0; k < 2; ++k) {
        const float s = k == 0 ? -1.0f : 1.0f;
        const float xHinge = s * 1.85f;
        const float y = DeckY(-4.0f) - 0.05f;
        Frame& fin = chassis.Add(k == 0 ? "LEFT_FIN" : "RIGHT_FIN", Placement({xHinge, y, -4.0f}, k == 0 ? 0 : PI));
        AddPlank(fin.mesh, looks::TEAL, 2 * d.Steps(6, 3), d.Steps(4, 3), [=](float v) {
            const float chord = 2.3f - 1.3f * v;
            return PlankSection{{xHinge - s * 0.95f * v, y + 0.06f, -3.9f - 0.75f * v - 0.1f}, {0, 0, 1}, {0, 1, 0},
                                chord, 0.12f - 0.04f * v};
        });
        const std::string side = k == 0 ? "LEFT_FIN_" : "RIGHT_FIN_";
        Frame& light = fin.Add(side + "LIGHT", fin.placement);
        AddStud(light.mesh, looks::TAIL_LAMP, {xHinge - s * 0.92f, y + 0.1f, -4.95f}, {0, 1, 0}, 0.12f, 0.05f, 2.4f, 6,
                d.Steps(3, 2));
        Frame& stripe = fin.Add(side + "STRIPE", fin.placement);
        AddPlank(stripe.mesh, looks::RED, 2 * d.Steps(3, 2), 3, [=](float v) {
            return PlankSection{{xHinge - s * (0.2f + 0.6f * v), y + 0.13f, -3.6f - 0.7f * v}, {0, 0, 1}, {0, 1, 0},
                                0.5f, 0.03f};
        });
        Frame& tip = fin.Add(side + "TIP", fin.placement);
        AddPlank(tip.mesh, looks::CHROME, 2 * d.Steps(3, 2), 3, [=](float v) {
            return PlankSection{{xHinge - s * 0.97f, y + 0.06f, -4.05f - 1.0f * v}, {0, 1, 0}, {s, 0, 0}, 0.1f, 0.08f};
        });
    }
    Frame& ventL = hatch.Add("HATCH_VENT_L", Placement(hinge));
    Frame& ventR = hatch.Add("HATCH_VENT_R", Placement(hinge));
    for (int k = 0; k < 3; ++k) {
        const float z = BAY_Z - 0.3f * k;
        AddRoundedBox(ventL.mesh, looks::CHROME, {-0.45f, deck + 0.27f, z}, {0.28f, 0.03f, 0.07f}, 3, d.Steps(6, 6, 4),
                      d.Steps(3, 2));
        AddRoundedBox(ventR.mesh, looks::CHROME, {0.45f, deck + 0.27f, z}, {0.28f, 0.03f, 0.07f}, 3, d.Steps(6, 6, 4),
                      d.Steps(3, 2));
    }
    Frame& trim = hatch.Add("HATCH_TRIM", Placement(hinge));
    AddPlank(trim.mesh, looks::CHROME, d.Steps(4, 4, 3), 3, [=](float v) {
        return PlankSection{{0, deck + 0.27f, BAY_Z + 1.1f - 2.2f * v}, {1, 0, 0}, {0, 1, 0}, 0.1f, 0.04f};
    });

    // Spoiler at the tail, on two posts; it rises slowly with the group.
    const float tailDeck = DeckY(-5.5f);
    Frame& spoiler = bay.Add("REAR_SPOILER", Placement({0, tailDeck, -5.5f}));
    AddPlank(spoiler.mesh, looks::RED, 2 * d.Steps(5, 3), d.Steps(4, 3), [=](float v) {
        return PlankSection{{-1.75f + 3.5f * v, tailDeck + 0.32f, -5.55f}, {0, -0.2f, 1}, {0, 1, 0.2f}, 0.75f, 0.11f};
    });
    for (float x : {-1.0f, 1.0f}) {
        AddRoundedBox(spoiler.mesh, looks::CHROME, {x, tailDeck + 0.08f, -5.55f}, {0.06f, 0.26f, 0.14f}, 3,
                      d.Steps(6, 6, 4), d.Steps(3, 2));
    }
    for (int k = 0; k < 2; ++k) {
        const float x = k == 0 ? -0.65f : 0.65f;
        Frame& pipe = bay.Add(k == 0 ? "BAY_PIPE_L" : "BAY_PIPE_R", Placement({x, -1.9f, -6.2f}));
        AddTube(pipe.mesh, looks::CHROME, {{x, -1.95f, -5.6f}, {x, -1.95f, -6.45f}}, 0.13f, d.Steps(8, 6, 4));
    }
    Frame& grille = bay.Add("BAY_GRILLE", Placement({0, -1.2f, -6.3f}));
    for (int k = 0; k < 3; ++k) {
        Vector3 c = HullPosition(0.0f, 0.045f) + Vector3{0, 0.55f + 0.16f * k, 0};
        AddRoundedBox(grille.mesh, looks::DARK_METAL, {0, c.y, c.z + 0.05f}, {0.5f, 0.05f, 0.08f}, 3, d.Steps(6, 6, 4),
                      d.Steps(3, 2));
    }
    for (int k = 0; k < 2; ++k) {
        const float x = k == 0 ? -1.2f : 1.2f;
        Frame& lamp = bay.Add(k == 0 ? "BAY_LAMP_L" : "BAY_LAMP_R", Placement({x, DeckY(-2.55f), -2.55f}));
        AddStud(lamp.mesh, looks::AMBER, {x, DeckY(-2.55f) - 0.02f, -2.55f}, {0, 1, 0.15f}, 0.13f, 0.06f, 2.4f, 6,
                d.Steps(3, 2));
    }

    // Booster: hidden in the hull under the hatch; its mount is small so that the
    // booster's fast lift in the mount's units is about one unit in the car.
    const Vector3 boosterRest{0, deck - 0.36f, BAY_Z};
    Frame& mount = bay.Add("BOOSTER_MOUNT", MatrixScaling(BOOSTER_MOUNT_SCALE, BOOSTER_MOUNT_SCALE, BOOSTER_MOUNT_SCALE) *
                                               MatrixTranslation(boosterRest.x, boosterRest.y, boosterRest.z));
    Frame& booster = mount.Add("BOOSTER", Placement(boosterRest));
    AddLathe(booster.mesh, looks::CHROME, boosterRest + Vector3{0, 0, -1.0f}, {0, 0, 1},
             {{0.2f, 0}, {0.3f, 0.15f}, {0.32f, 0.9f}, {0.3f, 1.5f}, {0.2f, 1.85f}, {0, 2.05f}}, d.Steps(10, 6),
             boosterRest);
    AddRing(booster.mesh, looks::RED, boosterRest + Vector3{0, 0, 0.3f}, {0, 0, 1}, 0.32f, 0.03f, 0.12f, d.Steps(12, 6),
            d.Steps(4, 3));
    Frame& nozzle = booster.Add("BOOSTER_NOZZLE", Placement(boosterRest));
    AddLathe(nozzle.mesh, looks::DARK_METAL, boosterRest + Vector3{0, 0, -1.0f}, {0, 0, 1},
             {{0.22f, 0.02f}, {0.28f, -0.05f}, {0.34f, -0.4f}, {0.28f, -0.42f}, {0.2f, -0.12f}, {0, -0.1f}},
             d.Steps(10, 6), boosterRest + Vector3{0, 0, -1.2f});
    AddStud(nozzle.mesh, looks::BOOSTER_GLOW, boosterRest + Vector3{0, 0, -1.12f}, {0, 0, -1}, 0.19f, 0.04f, 2.4f,
            d.Steps(8, 6), d.Steps(3, 2));
}

void CheckNumbers(const Frame& root) {
    const std::vector<std::string> names = NumberedNames(root);
    for (const NumberedFrame& entry : CAR_FRAME_TABLE) {
        if (entry.number >= static_cast<int>(names.size()) || names[entry.number] != entry.name) {
            throw std::runtime_error("car frame " + std::to_string(entry.number) + " is \"" +
                                     (entry.number < static_cast<int>(names.size()) ? names[entry.number] : "") +
                                     "\", expected \"" + std::string(entry.name) + "\"");
        }
    }
}

}  // namespace

Frame BuildCar(const Detail& d) {
    Frame root;
    root.name = "ZEPHRA";
    Frame& scene = root.Add("ZEP_SCENE_ROOT");
    Frame& body = scene.Add("ZEP_BODY");
    body.mesh = BodyMesh(d);

    // Doors are the canopy's halves, hinged along the roof; both are turned half
    // round so that the left one opens up and out under a positive roll and the
    // right one under a negative roll.
    const Vector3 hingeL = CanopyPosition(DOOR_HINGE_L, 0.5f), hingeR = CanopyPosition(DOOR_HINGE_R, 0.5f);
    // The door frames carry their inner panels, so that each door has a mesh of its
    // own to be picked by (the right door's first child is its window's frame).
    Frame& doorL = scene.Add("ZEP_LEFT_DOOR", Placement(hingeL, PI));
    doorL.mesh = CanopyLining(CanopyPart::DOOR_L, d);
    Frame& doorR = scene.Add("ZEP_RIGHT_DOOR", Placement(hingeR, PI));
    doorR.mesh = CanopyLining(CanopyPart::DOOR_R, d);

    Frame& decalL = scene.Add("LF_DECAL");
    decalL.Add("").mesh = DecalMesh(0.76f, 0.86f, HullV(0.4f), HullV(2.8f), false);
    Frame& decalR = scene.Add("RF_DECAL");
    decalR.Add("").mesh = DecalMesh(0.14f, 0.24f, HullV(0.4f), HullV(2.8f), true);
    Frame& tail = scene.Add(std::string(CAR_TAIL_LIGHTS));
    tail.Add("").mesh = TailLampMesh(d);

    Frame& chassis = scene.Add("ZEP_CHASSIS");
    BuildCorner(chassis, {"RB_", 1, -3.5f}, d);
    BuildCorner(chassis, {"LB_", -1, -3.5f}, d);
    BuildCorner(chassis, {"RF_", 1, 3.3f}, d);
    BuildCorner(chassis, {"LF_", -1, 3.3f}, d);
    BuildRearBay(chassis, d);

    Frame& windowR = doorR.Add("WINDOW_R", doorR.placement);
    windowR.Add("", doorR.placement).mesh = CanopyMesh(CanopyPart::GLASS_R, looks::GLASS, d);
    doorR.Add("RIGHT_DOOR_SHELL", doorR.placement).mesh = CanopyMesh(CanopyPart::DOOR_R, looks::CREAM, d);
    doorL.Add("LEFT_DOOR_SHELL", doorL.placement).mesh = CanopyMesh(CanopyPart::DOOR_L, looks::CREAM, d);
    Frame& windowL = doorL.Add("WINDOW_L", doorL.placement);
    windowL.Add("", doorL.placement).mesh = CanopyMesh(CanopyPart::GLASS_L, looks::GLASS, d);

    Frame& front = body.Add("WINDOW_FRONT");
    front.Add("").mesh = CanopyMesh(CanopyPart::WINDSCREEN, looks::GLASS, d);
    // The rear window, split down the roof strip.
    Frame& quarterL = body.Add("WINDOW_LB");
    quarterL.Add("").mesh = CanopyMesh(CanopyPart::REAR_WINDOW_L, looks::GLASS, d);
    Frame& quarterR = body.Add("WINDOW_RB");
    quarterR.Add("").mesh = CanopyMesh(CanopyPart::REAR_WINDOW_R, looks::GLASS, d);

    CheckNumbers(root);
    return root;
}

}  // namespace make_models
