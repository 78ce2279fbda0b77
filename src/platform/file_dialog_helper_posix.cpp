// The file dialog of a helper program, zenity or kdialog, run as a child without a shell:
// every part of the request is one argument of its own, so no file name or title is ever
// read as a command. The chosen path comes back on the child's standard output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_dialog.h"
#include "platform/process.h"

extern char** environ;

namespace platform {
namespace {

std::string StartPath(const FileDialogRequest& request) {
    return (request.folder / request.proposedName).string();
}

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
    return {"kdialog", "--title", request.title, request.save ? "--getsavefilename" : "--getopenfilename",
            StartPath(request), filters};
}

// Runs the helper and gathers its standard output; false when it could not start. A quit
// signal ends the helper, and with it the dialog.
bool Run(const std::vector<std::string>& args, std::string& output, int& status) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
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
    for (;;) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        const int ready = poll(&fd, 1, 50);
        if (IsQuitRequested()) kill(child, SIGTERM);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(buffer, size_t(got));
    }
    close(pipeFds[0]);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return true;
}

}  // namespace

FileDialogResult ShowHelperFileDialog(const FileDialogRequest& request, const std::string& helper) {
    std::string output;
    int status = 0;
    const std::vector<std::string> args =
        helper == "kdialog" ? KdialogArguments(request) : ZenityArguments(request);
    if (!Run(args, output, status)) return {FileDialogAnswer::Unavailable, {}};
    // The shell's code for a program it could not run: the spawn itself cannot tell.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return {FileDialogAnswer::Unavailable, {}};
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty()) return {FileDialogAnswer::Cancelled, {}};
    std::filesystem::path path(output);
    if (path.is_relative()) path = request.folder / path;
    return {FileDialogAnswer::Chosen, path};
}

}  // namespace platform
