// Runs the settings test helper as a second process (no shell: the
// arguments go over as they are) and collects its output lines.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed on to posix_spawn, so the helper inherits variables that a test has changed with setenv.
extern char** environ;

struct CHelperResult {
    // Stays -1 when the pipe or the spawn fails, or when the helper is ended by a signal.
    int exitCode = -1;
    std::string output;

    // The "name=value" lines as a map.
    std::map<std::string, std::string> Values() const
    {
        // Each line is split at its first equals sign, so a value may contain more of them. Lines
        // without one are skipped, a repeated name keeps its last value, and a final line without
        // a newline still counts.
        std::map<std::string, std::string> values;
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos)
                end = output.size();
            const std::string line = output.substr(start, end - start);
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
            start = end + 1;
        }
        return values;
    }
};

inline CHelperResult RunHelper(const std::vector<std::string>& arguments)
{
    CHelperResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end must become standard output before the original descriptors are closed in the
    // child.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    std::vector<std::string> argvText;
    argvText.push_back(QV_QVX_HELPER);
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    // The pointers are taken only after argvText is complete, because a growing vector could move
    // its strings.
    std::vector<char*> argv;
    for (std::string& text : argvText)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, QV_QVX_HELPER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end before reading, or read would never report the end of
    // the output.
    close(pipeFds[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<size_t>(got));
        // Waiting comes after the reading: a helper that filled the pipe would otherwise block
        // while the parent waited for it.
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
    }
    close(pipeFds[0]);
    return result;
}
