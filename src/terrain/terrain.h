// The terrain height field: 100 × 100 height samples from a grey height image, smoothed
// once, and 99 × 99 cells of two triangles each laid out in front of the start-up camera,
// so that every cell covers the same share of the view. Built once at start-up.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/image.h"
#include "platform/maths.h"

constexpr int TERRAIN_SAMPLES = 100;  // per side
constexpr int TERRAIN_CELLS = TERRAIN_SAMPLES - 1;

// n · p + d = 0 on the plane; n has unit length.
struct TerrainPlane {
    platform::Vector3 n;
    float d = 0.0f;
};

// Triangles (P0, P1, P2) and (P2, P1, P3).
struct TerrainCell {
    TerrainPlane planes[2];
    platform::Vector3 corners[4];
};

// The start-up camera the cells are laid out for.
struct TerrainView {
    platform::Vector3 eye;
    float nearPlane = 3.0f;
    float aspect = 4.0f / 3.0f;
};

// "height_1.png" for 0, "height_2.png" for 1, "height_3.png" for any other choice.
const char* TerrainImageName(int terrain);

// Where the segment from S to E meets the plane through P with normal n: −1 when the
// segment is parallel to it (no point), else 1 when the point lies on the segment and 0
// when it lies on the segment's line beyond its ends.
int IntersectSegmentPlane(platform::Vector3 n, platform::Vector3 P, platform::Vector3 S, platform::Vector3 E,
                          platform::Vector3* pPoint);

class CTerrain {
public:
    CTerrain();

    // Builds the field from the height image the choice names, in the working folder.
    // An image that cannot be read, or is smaller than 100 × 100, leaves everything 0.
    void Load(int terrain, const TerrainView& view);
    // The same from a picture: its blue channel is the height, 0 to 255.
    bool Build(const platform::Image& image, const TerrainView& view);

    float Height(int a, int b) const { return m_afHeight[TERRAIN_SAMPLES * a + b]; }
    const TerrainCell& Cell(int a, int b) const { return m_aCell[TERRAIN_CELLS * a + b]; }

    // Sample (a, b) at index 100·a + b: a the image column, b its row.
    std::vector<float> m_afHeight;
    // Cell (a, b) at index 99·a + b; row 0 lies far from the viewer, row 98 near.
    std::vector<TerrainCell> m_aCell;

private:
    void Sample(const platform::Image& image);
    void Smooth();
    void BuildCells(const TerrainView& view);
};

// The toy's terrain, from start-up to shutdown.
inline std::unique_ptr<CTerrain> g_pTerrain;
