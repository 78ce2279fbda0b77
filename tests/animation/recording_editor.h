// An animation editor that writes down every call the readers and the player make.
#pragma once

#include <string>
#include <vector>

#include "animation/animation_editor.h"
#include "animation/animation_system.h"

// Turns the calls made through IAnimationEditor into one space-separated string, so a test can
// compare a whole sequence at once. It also remembers the first pose added and the animations in
// order of arrival; these answer SelectedListPose and let SelectAnimation set g_pCurrentAnimation.
// EmptyEditorLists forgets both but keeps the recorded text.
class RecordingEditor final : public IAnimationEditor {
public:
    void EmptyEditorLists() override {
        Add("empty");
        m_pSelected = nullptr;
        m_animations.clear();
    }
    void AddPoseToLists(CPose& pose) override {
        Add("pose:" + Name(pose.m_szName));
        if (!m_pSelected) m_pSelected = &pose;
    }
    void AddAnimationToList(CAnimation& animation) override {
        Add("animation:" + Name(animation.m_szName));
        m_animations.push_back(&animation);
    }
    CPose* SelectedListPose() override { return m_pSelected; }
    void ShowPose(CPose& pose) override { Add("show:" + Name(pose.m_szName)); }
    void SelectAnimation(int index) override {
        Add("select:" + std::to_string(index));
        if (index >= 0 && std::size_t(index) < m_animations.size()) g_pCurrentAnimation = m_animations[index];
    }
    void MarkSlot(unsigned slot) override { Add("mark:" + std::to_string(slot)); }
    void ShowTime(float fraction) override {
        // A fraction of 0.25 is written as time:500, and without a current animation nothing is
        // recorded.
        if (g_pCurrentAnimation) Add("time:" + std::to_string(int(fraction * 2000)));
    }

    std::string calls;

private:
    void Add(const std::string& call) { calls += (calls.empty() ? "" : " ") + call; }
    static std::string Name(const wchar_t* name) {
        std::string text;
        for (; *name; ++name) text += char(*name);
        return text;
    }
    CPose* m_pSelected = nullptr;
    // Not owned: the pointers hold only while the animations stay at their addresses.
    std::vector<CAnimation*> m_animations;
};
