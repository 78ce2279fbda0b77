// What the animation readers and the preview player tell the animation editor. The
// editor implements this interface and installs itself in the animation system; until
// one is installed the calls go to NoAnimationEditor, which shows nothing.
#pragma once

class CPose;
class CAnimation;

class IAnimationEditor {
public:
    virtual ~IAnimationEditor() = default;

    // Loading a file: the editor's pose lists and animation list are emptied ...
    virtual void EmptyEditorLists() = 0;
    // ... and every pose read is appended to the pose lists and every animation to the
    // animation list, in file order.
    virtual void AddPoseToLists(CPose& pose) = 0;
    virtual void AddAnimationToList(CAnimation& animation) = 0;
    // The pose of the pose list's selected entry (the first pose added becomes selected),
    // or null when nothing is selected.
    virtual CPose* SelectedListPose() = 0;
    // Shows the pose in the pose editor; this also stops the preview.
    virtual void ShowPose(CPose& pose) = 0;
    // Selects the animation at that index of the animation list and shows it (nothing
    // happens for an index the list does not have).
    virtual void SelectAnimation(int index) = 0;

    // The preview: highlight the current slot ...
    virtual void MarkSlot(unsigned slot) = 0;
    // ... and set the time slider to fraction × 2000, truncated toward zero; nothing when
    // there is no current animation.
    virtual void ShowTime(float fraction) = 0;
};

class NoAnimationEditor final : public IAnimationEditor {
public:
    void EmptyEditorLists() override {}
    void AddPoseToLists(CPose&) override {}
    void AddAnimationToList(CAnimation&) override {}
    CPose* SelectedListPose() override { return nullptr; }
    void ShowPose(CPose&) override {}
    void SelectAnimation(int) override {}
    void MarkSlot(unsigned) override {}
    void ShowTime(float) override {}
};
