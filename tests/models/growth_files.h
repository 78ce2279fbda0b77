// Well-formed .x files of about a given size, each growing along one shape that a
// loader can handle in more than linear time: a mesh whose every number comes in a
// binary list of its own, a binary file of many animation keys laid out as binary
// writers merge neighbouring members, a text mesh whose positions each carry a new
// normal at every corner, and a skin that names one split position many times.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace models::testing {

// A fan of triangles round position 0, every number in a one-element list.
inline std::vector<std::uint8_t> BinaryListsFile(std::size_t bytes) {
    constexpr std::size_t BYTES_PER_VERTEX = 70;  // three float lists and four integer lists of 10 bytes
    std::uint32_t vertices = std::uint32_t(std::max<std::size_t>(bytes / BYTES_PER_VERTEX, 3));
    BinaryWriter w("0032");
    w.Name("Frame").Name("Root").Open().Name("Mesh").Name("Fan").Open().Integers({vertices});
    for (std::uint32_t i = 0; i < vertices; ++i)
        w.Floats({float(i % 97)}).Floats({float(i / 97)}).Floats({float(i % 7)});
    w.Integers({vertices - 2});
    for (std::uint32_t i = 0; i + 2 < vertices; ++i) w.Integers({3}).Integers({0}).Integers({i + 1}).Integers({i + 2});
    w.Close().Close();
    return std::move(w.bytes);
}

// A root with a triangle and twenty bones, animated by rotation, scale and
// position keys: keys in all, shared evenly.
inline std::vector<std::uint8_t> AnimationKeysFile(std::size_t keys) {
    constexpr std::uint32_t BONES = 20;
    std::uint32_t perTrack = std::uint32_t(std::max<std::size_t>(keys / (3 * BONES), 1));
    BinaryWriter w("0032");
    w.Name("AnimTicksPerSecond").Open().Integers({4800}).Close();
    w.Name("Frame").Name("Root").Open();
    w.Name("Mesh").Name("Triangle").Open().Integers({3}).Floats({0, 0, 0, 0, 1, 0, 1, 0, 0})
        .Integers({1, 3, 0, 1, 2}).Close();
    for (std::uint32_t b = 0; b < BONES; ++b) {
        w.Name("Frame").Name("Bone" + std::to_string(b)).Open().Name("FrameTransformMatrix").Open()
            .Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(b), 0, 0, 1}).Close().Close();
    }
    w.Close();
    w.Name("AnimationSet").Name("Wave").Open();
    for (std::uint32_t b = 0; b < BONES; ++b) {
        w.Name("Animation").Open().Open().Name("Bone" + std::to_string(b)).Close();
        for (std::uint32_t type : {0u, 1u, 2u}) {
            std::uint32_t values = type == 0 ? 4 : 3;
            w.Name("AnimationKey").Open().Integers({type, perTrack});
            for (std::uint32_t k = 0; k < perTrack; ++k) {
                float t = float(k) / float(perTrack);
                w.Integers({160 * k, values});
                if (type == 0) w.Floats({std::cos(t), std::sin(t), 0, 0});
                else w.Floats({1 + t, 1, 1});
            }
            w.Close();
        }
        w.Close();
    }
    w.Close();
    return std::move(w.bytes);
}

// Triangles over three positions, each corner with a normal no other corner has.
inline std::vector<std::uint8_t> NormalSplitsFile(std::size_t bytes) {
    constexpr std::size_t BYTES_PER_FACE = 64;
    std::size_t faces = std::max<std::size_t>(bytes / BYTES_PER_FACE, 1);
    std::string text = "xof 0303txt 0032\nFrame Root {\n Mesh Splits {\n  3;\n  0;0;0;,\n  0;1;0;,\n  1;0;0;;\n";
    text += "  " + std::to_string(faces) + ";\n";
    for (std::size_t f = 0; f < faces; ++f) text += f + 1 < faces ? "  3;0,1,2;,\n" : "  3;0,1,2;;\n";
    text += "  MeshNormals {\n   " + std::to_string(3 * faces) + ";\n";
    for (std::size_t n = 0; n < 3 * faces; ++n)
        text += "   " + std::to_string(n) + ";1;0;" + (n + 1 < 3 * faces ? ",\n" : ";\n");
    text += "   " + std::to_string(faces) + ";\n";
    for (std::size_t f = 0; f < faces; ++f) {
        text += "   3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," + std::to_string(3 * f + 2);
        text += f + 1 < faces ? ";,\n" : ";;\n";
    }
    text += "  }\n }\n}\n";
    return Bytes(text);
}

// Triangles over three positions whose first corner takes a new normal each time,
// and a bone that names that corner's position once per triangle.
inline std::vector<std::uint8_t> RepeatedSkinVerticesFile(std::size_t bytes) {
    constexpr std::size_t BYTES_PER_FACE = 40;
    std::size_t faces = std::max<std::size_t>(bytes / BYTES_PER_FACE, 1);
    auto separator = [&](std::size_t i) { return i + 1 < faces ? ",\n" : ";\n"; };
    std::string text = "xof 0303txt 0032\nFrame Root {\n Mesh Skin {\n  3;\n  0;0;0;,\n  0;1;0;,\n  1;0;0;;\n";
    text += "  " + std::to_string(faces) + ";\n";
    for (std::size_t f = 0; f < faces; ++f) text += std::string("  3;0,1,2;") + separator(f);
    text += "  MeshNormals {\n   " + std::to_string(faces + 1) + ";\n   0;0;1;,\n";
    for (std::size_t n = 0; n < faces; ++n) text += "   " + std::to_string(n) + ";1;0;" + separator(n);
    text += "   " + std::to_string(faces) + ";\n";
    for (std::size_t f = 0; f < faces; ++f) text += "   3;" + std::to_string(f + 1) + ",0,0;" + separator(f);
    text += "  }\n  XSkinMeshHeader { 1; 1; 1; }\n  SkinWeights {\n   \"Root\";\n   " + std::to_string(faces) + ";\n";
    for (std::size_t i = 0; i < faces; ++i) text += std::string("   0") + separator(i);
    for (std::size_t i = 0; i < faces; ++i) text += std::string("   0.5") + separator(i);
    text += "   1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n  }\n }\n}\n";
    return Bytes(text);
}

}  // namespace models::testing
