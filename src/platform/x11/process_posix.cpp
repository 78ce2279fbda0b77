#include "platform/process.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace platform {
namespace {

constexpr int QUIT_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// Shared with the forked children, which must see a quit that comes after their fork
// and tell the parent who they are.
struct SharedState {
    std::atomic<pid_t> child;
    std::atomic<int> quitting;
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

SharedState* g_pShared = nullptr;
pid_t g_nOwner = 0;
volatile std::sig_atomic_t g_bQuitRequested = 0;
// Copied into a child at its fork: only children forked inside a TiedChildren are tied.
std::atomic<int> g_nTying{0};

SharedState* Shared() {
    if (!g_pShared) {
        void* page = mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page != MAP_FAILED) g_pShared = new (page) SharedState{};
        g_nOwner = getpid();
    }
    return g_pShared;
}

void OnQuitSignal(int number) {
    if (getpid() != g_nOwner) {
        // A child forked before it could drop our handler: it ends as the signal says.
        std::signal(number, SIG_DFL);
        raise(number);
        return;
    }
    g_bQuitRequested = 1;
    if (!g_pShared) return;
    g_pShared->quitting.store(1);
    if (const pid_t child = g_pShared->child.load(); child > 0) kill(child, SIGTERM);
}

void InChildAfterFork() {
    if (g_nTying.load() == 0 || !g_pShared) return;
    for (int number : QUIT_SIGNALS) std::signal(number, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    g_pShared->child.store(getpid());
    // A parent that died or was asked to quit before the lines above would not end us.
    if (g_pShared->quitting.load() != 0 || getppid() != g_nOwner) _exit(1);
}

}  // namespace

void CatchQuitSignals() {
    Shared();
    struct sigaction action{};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls carry on: the loop looks at the request between messages.
    action.sa_flags = SA_RESTART;
    for (int number : QUIT_SIGNALS) sigaction(number, &action, nullptr);
}

bool IsQuitRequested() { return g_bQuitRequested != 0; }

TiedChildren::TiedChildren() {
    static const bool registered = Shared() && pthread_atfork(nullptr, nullptr, InChildAfterFork) == 0;
    if (registered) g_nTying.fetch_add(1);
}

TiedChildren::~TiedChildren() {
    if (!g_pShared || g_nTying.load() == 0) return;
    g_nTying.fetch_sub(1);
    // The child has been waited for: its number may soon belong to someone else.
    g_pShared->child.store(0);
}

}  // namespace platform
