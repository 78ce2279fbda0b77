/*
 * Turns a grey height image into a grid of ground cells laid out in perspective for one camera.
 * Build checks the image, then samples, smooths and builds the cells in that order, since the cell
 * corners take the smoothed heights. Each corner comes from casting a ray from the eye onto a flat
 * ground plane and then raising the point found.
 */
#include "terrain/terrain.h"
#include "platform/places.h"

namespace {

using platform::Vector3;

constexpr float GROUND_Y = -30.0f;

TerrainPlane PlaneOf(Vector3 q0, Vector3 q1, Vector3 q2) {
    const Vector3 n = platform::Normalize(platform::Cross(q1 - q0, q2 - q0));
    return {n, -platform::Dot(n, q0)};
}

}  // namespace

const char* TerrainImageName(int terrain) {
    if (terrain == 0) return "height_1.png";
    if (terrain == 1) return "height_2.png";
    return "height_3.png";
}

// Solves n · (S + t(E - S) - P) = 0 for t. The point is written even when t lies outside 0 to 1,
// which BuildCells relies on; for a parallel segment it is left untouched.
int IntersectSegmentPlane(Vector3 n, Vector3 P, Vector3 S, Vector3 E, Vector3* pPoint) {
    const float c = platform::Dot(n, E - S);
    if (c == 0.0f) return -1;
    const float t = -platform::Dot(n, S - P) / c;
    *pPoint = S + t * (E - S);
    return t >= 0.0f && t <= 1.0f ? 1 : 0;
}

// Sized and zeroed at once, so Height and Cell have something to return even if no image loads.
CTerrain::CTerrain() : m_afHeight(TERRAIN_SAMPLES * TERRAIN_SAMPLES, 0.0f), m_aCell(TERRAIN_CELLS * TERRAIN_CELLS) {}

void CTerrain::Load(int terrain, const TerrainView& view) {
    const std::optional<platform::MipChain> levels =
        platform::LoadTexture(platform::FindDataFile(TerrainImageName(terrain)));
    if (levels && !levels->empty()) Build(levels->front(), view);
}

bool CTerrain::Build(const platform::Image& image, const TerrainView& view) {
    // A refused image leaves the field as it was. Of a larger one, only the top left 100 × 100
    // pixels are used.
    if (image.width < TERRAIN_SAMPLES || image.height < TERRAIN_SAMPLES ||
        image.rgba.size() < std::size_t(image.width) * std::size_t(image.height) * 4)
        return false;
    Sample(image);
    Smooth();
    BuildCells(view);
    return true;
}

void CTerrain::Sample(const platform::Image& image) {
    for (int b = 0; b < TERRAIN_SAMPLES; ++b)
        for (int a = 0; a < TERRAIN_SAMPLES; ++a)
            m_afHeight[TERRAIN_SAMPLES * a + b] = image.rgba[(std::size_t(b) * image.width + a) * 4 + 2];
}

// One pass in place: a sample's neighbours that were already smoothed enter with their
// new values. The border keeps its samples.
void CTerrain::Smooth() {
    for (int b = 1; b < TERRAIN_SAMPLES - 1; ++b)
        for (int a = 1; a < TERRAIN_SAMPLES - 1; ++a) {
            float sum = 0.0f;
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j) sum += m_afHeight[TERRAIN_SAMPLES * (a + i) + (b + j)];
            m_afHeight[TERRAIN_SAMPLES * a + b] = sum * (1.0f / 9.0f);
        }
}

// Each sample sits where its ray through the near plane meets the ground, lifted by its
// height and tilted up towards the distance.
void CTerrain::BuildCells(const TerrainView& view) {
    const Vector3 E = view.eye;
    const float s = -1.0f / (view.aspect * 100.0f);
    std::vector<Vector3> corner(TERRAIN_SAMPLES * TERRAIN_SAMPLES);
    for (int a = 0; a < TERRAIN_SAMPLES; ++a)
        for (int b = 0; b < TERRAIN_SAMPLES; ++b) {
            const float u = -1.0f + float(a) / 49.0f;
            // With a positive aspect, v is negative in every row, so each ray from an eye above
            // the ground comes down to it. Row 0 looks down least and so lands farthest away.
            const float v = -0.022f + float(b) * s;
            Vector3 G;
            // The segment ends at the near plane, usually well short of the ground, so the
            // returned 0 or 1 does not matter here.
            IntersectSegmentPlane({0, 1, 0}, {0, GROUND_Y, 0}, E, E + Vector3{u, v, view.nearPlane}, &G);
            const float h = Height(a, b);
            // Relief grows with distance: a height 100 above the middle value of 128 adds another
            // 100 at z = 1000. For h = 128 at z = 1000, y is -30 + 0 + 5 + 357, about 332.
            corner[TERRAIN_SAMPLES * a + b] = {
                G.x, G.y + (h - 128.0f) * G.z * 0.001f + (0.5859f * h - 70.0f) + 0.35714287f * G.z, G.z};
        }
    for (int a = 0; a < TERRAIN_CELLS; ++a)
        for (int b = 0; b < TERRAIN_CELLS; ++b) {
            TerrainCell& cell = m_aCell[TERRAIN_CELLS * a + b];
            cell.corners[0] = corner[TERRAIN_SAMPLES * a + b];
            cell.corners[1] = corner[TERRAIN_SAMPLES * (a + 1) + b];
            cell.corners[2] = corner[TERRAIN_SAMPLES * a + b + 1];
            cell.corners[3] = corner[TERRAIN_SAMPLES * (a + 1) + b + 1];
            // Both triangles share the edge between corners 1 and 2 and run round the same way, so
            // their normals point to the same side of the ground.
            cell.planes[0] = PlaneOf(cell.corners[0], cell.corners[1], cell.corners[2]);
            cell.planes[1] = PlaneOf(cell.corners[2], cell.corners[1], cell.corners[3]);
        }
}
