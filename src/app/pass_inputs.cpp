/*
 * Flattens a pass's inputs into one list of floats and compares lists by position, so a caller
 * must add its inputs in the same order every time.
 */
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

bool SameInputs(const PassInputs& a, const PassInputs& b) {
    if (a.values.size() != b.values.size()) return false;
    // The negated test makes a NaN count as a change, so the pass is drawn.
    for (size_t i = 0; i < a.values.size(); ++i)
        if (!(std::fabs(a.values[i] - b.values[i]) <= 1e-5f)) return false;
    return true;
}

bool PassRecord::NeedsDrawing(const PassInputs& now) {
    // Without a redraw the old inputs stay, so slow drift adds up until it passes the tolerance.
    if (valid && SameInputs(drawn, now)) return false;
    drawn = now;
    valid = true;
    return true;
}
