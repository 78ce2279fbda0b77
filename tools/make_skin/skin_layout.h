// Every named texel rectangle of the three skin textures, and the rules by which they
// may share texels: one rectangle may carry several names (one picture serves them
// all); a part lies inside the picture that draws it; a clear overlap is allowed only
// where both pictures leave every texel transparent.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace skin {

constexpr int TEXTURE_COUNT = 3;
constexpr const char* TEXTURE_FILES[TEXTURE_COUNT] = {"UI/pomly_ctrls_zephra.png", "UI/pomly_ctrls_2.png",
                                                      "UI/pomly_ctrls_3.png"};
constexpr int TEXTURE_WIDTH[TEXTURE_COUNT] = {512, 768, 512};
constexpr int TEXTURE_HEIGHT[TEXTURE_COUNT] = {512, 512, 512};

struct TexelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const TexelRect&) const = default;
};

using DrawFunction = void (*)(cairo_t* cr, const TexelRect& rect);

struct Entry {
    int texture = 0;
    std::vector<std::string> names;
    TexelRect rect;
    DrawFunction draw = nullptr;  // null for parts: their picture draws them
    std::string partOf;      // drawn by this named picture, inside it
    std::string clearWith;   // may overlap this named picture where both are transparent
};

const std::vector<Entry>& Layout();

// Pairs of entries whose texels collide against the rules, named "a" and "b"; the
// clear overlaps are checked on the drawn pictures by the caller.
std::vector<std::string> RuleConflicts(const std::vector<Entry>& entries);
bool Overlap(const TexelRect& a, const TexelRect& b);
TexelRect Intersection(const TexelRect& a, const TexelRect& b);

}  // namespace skin
