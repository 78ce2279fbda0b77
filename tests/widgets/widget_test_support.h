// A dialog with the skin's defaults and a recorder of its events, and messages made as
// the panel popup would deliver them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/window.h"
#include "widgets/dialog.h"
#include "widgets/widget_resources.h"
#include "shared/widget_state.h"

namespace widgets::testing {

// The defaulted comparison lets a test check a whole recorded sequence against an expected list.
struct Event {
    unsigned event;
    int id;
    bool operator==(const Event&) const = default;
};

// The user pointer must be the event vector given to SetCallback; anything else would be miscast.
// Events are appended, so their order is kept.
inline void RecordEvent(unsigned event, int id, CControl*, void* user) {
    static_cast<std::vector<Event>*>(user)->push_back({event, id});
}

inline platform::Message Mouse(platform::MessageType type, int x, int y, unsigned modifiers = 0) {
    platform::Message message;
    message.type = type;
    message.x = x;
    message.y = y;
    message.modifiers = modifiers;
    return message;
}

inline platform::Message Key(unsigned key, unsigned modifiers = 0, bool down = true) {
    platform::Message message;
    message.type = down ? platform::MessageType::KeyDown : platform::MessageType::KeyUp;
    message.key = key;
    message.modifiers = modifiers;
    return message;
}

// Text beyond the buffer is cut at the byte limit, which may split a UTF-8 character. The copy
// adds no terminator; the last byte is left as the message was constructed.
inline platform::Message Typed(const std::string& utf8) {
    platform::Message message;
    message.type = platform::MessageType::TextInput;
    utf8.copy(message.text, sizeof(message.text) - 1);
    return message;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the shared widget state first, so that one test's changes do not reach the next.
        ResetWidgetState();
        dialog.Init(&resources);
        dialog.SetCallback(RecordEvent, &events);
        dialog.SetSize(384, 256);
    }

    bool Send(const platform::Message& message) { return dialog.MsgProc(message, context); }
    // Press and release at one point, with both results dropped; a test that needs them calls Send
    // itself.
    void Click(int x, int y) {
        Send(Mouse(platform::MessageType::LeftButtonDown, x, y));
        Send(Mouse(platform::MessageType::LeftButtonUp, x, y));
    }

    // Declared before the dialog, which is given its address, so it is destroyed after it.
    CWidgetResources resources;
    CDialog dialog;
    DialogContext context;
    std::vector<Event> events;
};

}  // namespace widgets::testing
