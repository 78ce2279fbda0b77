// The clipboard through the seat's data device: the toy offers its copied text as UTF-8,
// and reads the selection another client offers as the same.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "driver_wayland.h"
#include "wayland_backend.h"

namespace platform::wayland {

namespace {

constexpr const char* TEXT_TYPE = "text/plain;charset=utf-8";
// How long a paste waits for the other client to write: it may hang, the toy must not.
constexpr int PASTE_WAIT_MS = 1000;

// The offers and the source are owned here and destroyed by hand. An offer is first incoming,
// while its types are announced, and becomes the selection only when Selection names it.
struct Clipboard {
    wl_data_device* device = nullptr;
    wl_data_offer* offer = nullptr;  // the selection, when it offers text
    wl_data_offer* incoming = nullptr;
    bool incomingHasText = false;
    wl_data_source* source = nullptr;  // ours, while it is the selection
    std::string text;                  // what ours offers
};

Clipboard g_clipboard;

void OfferType(void*, wl_data_offer* offer, const char* type) {
    if (offer == g_clipboard.incoming && std::strcmp(type, TEXT_TYPE) == 0) g_clipboard.incomingHasText = true;
}
// Empty handlers are still needed: libwayland aborts when an event arrives for a null listener
// entry.
void OfferActions(void*, wl_data_offer*, uint32_t) {}
void OfferAction(void*, wl_data_offer*, uint32_t) {}
const wl_data_offer_listener OFFER{OfferType, OfferActions, OfferAction};

void DataOffer(void*, wl_data_device*, wl_data_offer* offer) {
    Clipboard& c = g_clipboard;
    // An offer that never became the selection, such as one from a drag, is dropped when the next
    // one arrives.
    if (c.incoming && c.incoming != c.offer) wl_data_offer_destroy(c.incoming);
    c.incoming = offer;
    c.incomingHasText = false;
    wl_data_offer_add_listener(offer, &OFFER, nullptr);
}

void Enter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {}
void Leave(void*, wl_data_device*) {}
void Motion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void Drop(void*, wl_data_device*) {}

void Selection(void*, wl_data_device*, wl_data_offer* offer) {
    Clipboard& c = g_clipboard;
    if (c.offer && c.offer != offer) wl_data_offer_destroy(c.offer);
    // Kept only if it announced TEXT_TYPE; an offer without it is destroyed below, and a paste
    // then gives an empty string. A null offer means that the selection is now empty.
    c.offer = offer && offer == c.incoming && c.incomingHasText ? offer : nullptr;
    if (offer && !c.offer) wl_data_offer_destroy(offer);
    c.incoming = nullptr;
}

const wl_data_device_listener DEVICE{DataOffer, Enter, Leave, Motion, Drop, Selection};

void Send(void*, wl_data_source*, const char*, int32_t fd) {
    // The other client reads while the toy writes: the text is small, a full pipe is its loss.
    const std::string& text = g_clipboard.text;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written <= 0) break;
        // write may take only part of the text, so the loop goes on from there.
        done += size_t(written);
    }
    // Closing tells the reader that the text is complete.
    close(fd);
}

// Arrives when another selection replaces ours; from then on GetClipboardText reads the other
// client's offer instead of our own text.
void Cancelled(void*, wl_data_source* source) {
    wl_data_source_destroy(source);
    if (g_clipboard.source == source) g_clipboard.source = nullptr;
}

void SourceTarget(void*, wl_data_source*, const char*) {}
void DndDropPerformed(void*, wl_data_source*) {}
void DndFinished(void*, wl_data_source*) {}
void SourceAction(void*, wl_data_source*, uint32_t) {}
const wl_data_source_listener SOURCE{SourceTarget, Send, Cancelled, DndDropPerformed, DndFinished, SourceAction};

bool Device() {
    Clipboard& c = g_clipboard;
    if (c.device) return true;
    if (!Connection() || !G().dataDeviceManager || !G().seat) return false;
    c.device = wl_data_device_manager_get_data_device(G().dataDeviceManager, G().seat);
    wl_data_device_add_listener(c.device, &DEVICE, nullptr);
    // Waits for the compositor's answer, so that a selection made before the device existed is
    // known to the first paste.
    wl_display_roundtrip(G().display);
    return true;
}

std::string ReadAll(int fd) {
    std::string text;
    char chunk[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The wait applies to each chunk, not to the whole text. On a timeout, what has been read
        // so far is returned.
        if (poll(&p, 1, PASTE_WAIT_MS) <= 0) break;
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        text.append(chunk, size_t(got));
    }
    return text;
}

}  // namespace

std::string GetClipboardText() {
    if (!Device()) return {};
    DispatchArrived();
    Clipboard& c = g_clipboard;
    // Our own text is answered from memory. Through the pipe, Send would have to run on this
    // thread while it waits in ReadAll, and the paste would time out.
    if (c.source) return c.text;
    if (!c.offer) return {};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    wl_data_offer_receive(c.offer, TEXT_TYPE, fds[1]);
    // Our copy of the writing end must be closed, or ReadAll would never see the end of the text
    // and would wait out its timeout.
    close(fds[1]);
    // The request must leave before the wait, as the other client writes nothing until it arrives.
    wl_display_flush(G().display);
    std::string text = ReadAll(fds[0]);
    close(fds[0]);
    return text;
}

void SetClipboardText(const std::string& text) {
    if (!Device()) return;
    Clipboard& c = g_clipboard;
    if (c.source) wl_data_source_destroy(c.source);
    c.text = text;
    c.source = wl_data_device_manager_create_data_source(G().dataDeviceManager);
    wl_data_source_add_listener(c.source, &SOURCE, nullptr);
    // Send ignores the type asked for, so all three names deliver the same UTF-8 bytes.
    wl_data_source_offer(c.source, TEXT_TYPE);
    wl_data_source_offer(c.source, "text/plain");
    wl_data_source_offer(c.source, "UTF8_STRING");
    // The compositor may refuse a selection whose serial does not belong to a recent input event.
    wl_data_device_set_selection(c.device, c.source, LastInputSerial());
    wl_display_flush(G().display);
}

}  // namespace platform::wayland
