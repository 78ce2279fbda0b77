/*
 * Builds and searches a tree of frames, flattens it into the order that decides the frame numbers,
 * and turns model-space placements and meshes into parent-relative and frame-local ones.
 */
#include "frames.h"

namespace make_models {

using namespace platform;

namespace {

void WalkSiblings(const std::vector<std::unique_ptr<Frame>>& list, std::size_t i,
                  std::vector<const Frame*>& out) {
    if (i >= list.size()) return;
    out.push_back(list[i].get());
    // Siblings go before children: A (child a) and B (child b) come out as A, B, b, a.
    WalkSiblings(list, i + 1, out);
    WalkSiblings(list[i]->children, 0, out);
}

}  // namespace

Frame& Frame::Add(std::string childName, const Matrix& childPlacement) {
    // Children are held by pointer, so the returned reference survives later additions.
    children.push_back(std::make_unique<Frame>());
    Frame& child = *children.back();
    child.name = std::move(childName);
    child.placement = childPlacement;
    return child;
}

Frame* Frame::Find(const std::string& frameName) {
    if (name == frameName) return this;
    for (auto& child : children) {
        if (Frame* found = child->Find(frameName)) return found;
    }
    return nullptr;
}

std::vector<const Frame*> WalkOrder(const Frame& root) {
    std::vector<const Frame*> order{&root};
    WalkSiblings(root.children, 0, order);
    return order;
}

std::vector<std::string> NumberedNames(const Frame& root) {
    std::vector<std::string> names;
    for (const Frame* frame : WalkOrder(root)) {
        if (!frame->name.empty()) names.push_back(frame->name);
    }
    return names;
}

Matrix LocalMatrix(const Frame& frame, const Frame* parent) {
    if (!parent) return frame.placement;
    // Local times parent gives the placement back; a parent without an inverse counts as identity.
    return frame.placement * MatrixInverse(parent->placement).value_or(MatrixIdentity());
}

Mesh LocalMesh(const Frame& frame) {
    return Transformed(frame.mesh, MatrixInverse(frame.placement).value_or(MatrixIdentity()));
}

}  // namespace make_models
