// Writes "height_1.png" to "height_3.png": grey 32-bit height images of 128 × 128 pixels
// (the terrain reads the top-left 100 × 100), three distinct landscapes. Only the
// blue channel counts; the picture is grey so that it reads as a height map.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/image.h"

namespace {

constexpr int SIZE = 128;
constexpr double PI = 3.14159265358979323846;

double Bump(double x, double y, double cx, double cy, double radius) {
    const double dx = (x - cx) / radius, dy = (y - cy) / radius;
    return std::exp(-(dx * dx + dy * dy));
}

// Rolling hills: crossing waves of three lengths.
double Hills(double x, double y) {
    return 128 + 45 * std::sin(2 * PI * x / 60) * std::cos(2 * PI * y / 75) +
           25 * std::sin(2 * PI * (x + y) / 33) + 10 * std::cos(2 * PI * (x - 2 * y) / 19);
}

// A mountain range with a river valley across it.
double Mountains(double x, double y) {
    const double ridge = 150 * Bump(x, y, 30, 40, 18) + 120 * Bump(x, y, 62, 28, 14) + 135 * Bump(x, y, 80, 70, 16);
    const double valley = 70 * std::exp(-std::pow((y - 55 - 12 * std::sin(x / 14)) / 7, 2));
    return 70 + ridge - valley + 8 * std::sin(x / 4.0) * std::sin(y / 5.0);
}

// Islands: plateaus stepped in terraces over a low sea.
double Islands(double x, double y) {
    const double land = 1.2 * Bump(x, y, 25, 25, 20) + Bump(x, y, 70, 40, 17) + 0.9 * Bump(x, y, 45, 80, 19);
    const double height = 30 + 210 * std::min(land, 1.0);
    return std::floor(height / 30) * 30 + 6 * std::sin(x / 3.0 + y / 7.0);
}

platform::Image Picture(const std::function<double(double, double)>& height) {
    platform::Image image{SIZE, SIZE, std::vector<std::uint8_t>(SIZE * SIZE * 4)};
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const double h = std::round(std::clamp(height(x, y), 0.0, 255.0));
            std::uint8_t* pixel = &image.rgba[(std::size_t(y) * SIZE + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = std::uint8_t(h);
            pixel[3] = 255;
        }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_heights <assets folder>\n");
        return 2;
    }
    const std::function<double(double, double)> landscapes[3] = {Hills, Mountains, Islands};
    for (int i = 0; i < 3; ++i) {
        const std::filesystem::path path = std::filesystem::path(argv[1]) / ("height_" + std::to_string(i + 1) + ".png");
        if (!platform::SavePng(path, Picture(landscapes[i]))) {
            std::fprintf(stderr, "make_heights: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
