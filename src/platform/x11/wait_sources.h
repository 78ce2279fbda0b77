// Descriptors besides the display's connection that the message wait wakes for, so that
// a connection of the toy's own (the session bus) is served as soon as it has news,
// without the loop looking at it on a clock.
#pragma once

namespace platform {

// The wait (WaitMessage) ends when fd is readable, or has hung up or failed.
void AddWaitSource(int fd);
void RemoveWaitSource(int fd);

// Adds the sources to a poll set; written for the message wait.
struct WaitSourceList {
    const int* fds;
    int count;
};
WaitSourceList WaitSources();

}  // namespace platform
