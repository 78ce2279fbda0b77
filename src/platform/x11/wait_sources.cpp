/*
 * Keeps a duplicate-free descriptor list that WaitOnConnection copies into its poll set.
 */
#include "wait_sources.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

std::vector<int> g_sources;

}  // namespace

void AddWaitSource(int fd) {
    if (fd >= 0 && std::find(g_sources.begin(), g_sources.end(), fd) == g_sources.end()) g_sources.push_back(fd);
}

void RemoveWaitSource(int fd) { std::erase(g_sources, fd); }

// Borrows the vector's storage, so the pointer holds only until the next add or remove.
WaitSourceList WaitSources() { return {g_sources.data(), int(g_sources.size())}; }

}  // namespace platform
