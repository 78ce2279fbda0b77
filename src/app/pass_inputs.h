// What a render pass's picture depends on. A pass whose inputs are those of its last
// drawing would draw the same picture again, so the frame neither draws it, reads it
// back nor repaints its popup: a still car costs almost nothing.
#pragma once

#include <vector>

#include "platform/maths.h"

namespace models {
class CModel;
}

struct PassInputs {
    std::vector<float> values;

    void Add(float value) { values.push_back(value); }
    void Add(const platform::Matrix& m);
    // The combined matrix of every frame of the model, in walk order.
    void AddFrames(const models::CModel& model);
    void Clear() { values.clear(); }
};

// True when no value differs by more than a hundred-thousandth: far below what moves a
// pixel, and above the last-bit jitter of smoothing that has settled.
bool SameInputs(const PassInputs& a, const PassInputs& b);
// The same measure for two matrices.
bool SameMatrix(const platform::Matrix& a, const platform::Matrix& b);

// The inputs of a pass as they were when it was last drawn.
struct PassRecord {
    PassInputs drawn;
    bool valid = false;

    // True (and the inputs kept) when the pass must be drawn for these inputs.
    bool NeedsDrawing(const PassInputs& now);
    // The next frame draws the pass whatever its inputs.
    void Forget() { valid = false; }
};
