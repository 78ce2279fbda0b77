// The file dialog of a helper program, zenity or kdialog, run as a child without a shell:
// every part of the request is one argument of its own, so no file name or title is ever
// read as a command. The chosen path comes back on the child's standard output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "helper_program_posix.h"
#include "platform/file_dialog.h"
#include "platform/process.h"

extern char** environ;

namespace platform {
namespace {

std::string StartPath(const FileDialogRequest& request) { return (request.folder / request.proposedName).string(); }

std::vector<std::string> ZenityArguments(const FileDialogRequest& request) {
    std::vector<std::string> args{"zenity", "--file-selection", "--title=" + request.title,
                                  "--filename=" + StartPath(request)};
    if (request.save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    }
    for (const FileFilter& filter : request.filters)
        args.push_back("--file-filter=" + filter.label + " | " + filter.pattern);
    return args;
}

std::vector<std::string> KdialogArguments(const FileDialogRequest& request) {
    std::string filters;
    for (const FileFilter& filter : request.filters) {
        if (!filters.empty()) filters += '\n';
        filters += filter.pattern + '|' + filter.label;
    }
    return {"kdialog",          "--title", request.title, request.save ? "--getsavefilename" : "--getopenfilename",
            StartPath(request), filters};
}

// The most of a helper's answer that is read: one path of the longest the system takes,
// and its line end. A longer answer is no path.
constexpr size_t MAX_ANSWER = PATH_MAX + 2;

// Reads what the pipe holds now into output, at most one byte past MAX_ANSWER; false at
// its end or when the answer has grown too long.
bool ReadAvailable(int fd, std::string& output) {
    for (;;) {
        char buffer[4096];
        const size_t room = std::min(sizeof buffer, MAX_ANSWER + 1 - output.size());
        const ssize_t got = read(fd, buffer, room);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno == EAGAIN;
        if (got == 0) return false;
        output.append(buffer, size_t(got));
        if (output.size() > MAX_ANSWER) return false;
    }
}

}  // namespace

// Its own children may keep the pipe open: the answer is what the helper wrote before it
// ended. A quit signal ends the helper, and with it the dialog; so does an answer too
// long to be a path.
bool RunHelper(const std::vector<std::string>& args, std::string& output, int& status) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    // Only our end: the helper's standard output stays as a program expects it.
    fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    bool reading = true, ended = false;
    while (!ended) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        // Once the pipe has ended, the pause between looks at the helper.
        const int ready = poll(&fd, reading ? 1 : 0, 50);
        if (reading && ready > 0) reading = ReadAvailable(pipeFds[0], output);
        if (output.size() > MAX_ANSWER) kill(child, SIGKILL);
        if (IsQuitRequested()) kill(child, SIGTERM);
        const pid_t waited = waitpid(child, &status, WNOHANG);
        ended = waited == child || (waited < 0 && errno != EINTR);
    }
    // What it wrote just before it ended.
    if (reading) ReadAvailable(pipeFds[0], output);
    close(pipeFds[0]);
    if (output.size() > MAX_ANSWER) output.clear();
    return true;
}

FileDialogResult ShowHelperFileDialog(const FileDialogRequest& request, const std::string& helper) {
    std::string output;
    int status = 0;
    const std::vector<std::string> args = helper == "kdialog" ? KdialogArguments(request) : ZenityArguments(request);
    if (!RunHelper(args, output, status)) return {FileDialogAnswer::Unavailable, {}};
    // The shell's code for a program it could not run: the spawn itself cannot tell.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return {FileDialogAnswer::Unavailable, {}};
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    // PATH_MAX counts the path's terminating zero.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty() || output.size() >= PATH_MAX)
        return {FileDialogAnswer::Cancelled, {}};
    std::filesystem::path path(output);
    if (path.is_relative()) path = request.folder / path;
    return {FileDialogAnswer::Chosen, path};
}

}  // namespace platform
