// The frame hierarchy of a model as the generator designs it: every frame is placed
// in the model's own space (its pivot and axes at rest) and carries its mesh in that
// space; the file gets local matrices and frame-local vertices from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry.h"

namespace make_models {

struct Frame {
    std::string name;  // empty: the frame takes no named-frame number
    Matrix placement;  // frame space to model space at rest
    Mesh mesh;         // in model space
    std::vector<std::unique_ptr<Frame>> children;

    Frame& Add(std::string childName, const Matrix& childPlacement = platform::MatrixIdentity());
    Frame* Find(const std::string& frameName);
};

// The frames in the loader's walk order: a frame, then the whole walk of its next
// sibling, then the walk of its first child.
std::vector<const Frame*> WalkOrder(const Frame& root);
// Names of the frames that take a number, in walk order (index = number - first).
std::vector<std::string> NumberedNames(const Frame& root);

// Local matrix of a frame: its placement relative to its parent's placement.
Matrix LocalMatrix(const Frame& frame, const Frame* parent);
// The mesh in the frame's own space.
Mesh LocalMesh(const Frame& frame);

}  // namespace make_models
