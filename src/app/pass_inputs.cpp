#include "app/pass_inputs.h"

#include <cmath>

#include "models/model.h"

void PassInputs::Add(const platform::Matrix& m) {
    for (const auto& row : m.m)
        for (float value : row) values.push_back(value);
}

void PassInputs::AddFrames(const models::CModel& model) {
    models::WalkFrames(model.m_pRoot, [this](models::ModelFrame& frame) { Add(frame.CombinedMatrix); });
}

namespace {

bool SameValues(const float* a, const float* b, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!(std::fabs(a[i] - b[i]) <= 1e-5f)) return false;
    return true;
}

}  // namespace

bool SameInputs(const PassInputs& a, const PassInputs& b) {
    return a.values.size() == b.values.size() && SameValues(a.values.data(), b.values.data(), a.values.size());
}

bool SameMatrix(const platform::Matrix& a, const platform::Matrix& b) { return SameValues(&a.m[0][0], &b.m[0][0], 16); }

bool PassRecord::NeedsDrawing(const PassInputs& now) {
    // Without a redraw the old inputs stay, so slow drift adds up until it passes the tolerance.
    if (valid && SameInputs(drawn, now)) return false;
    drawn = now;
    valid = true;
    return true;
}
