/*
 * Runs the work under test in a forked child and judges it from the parent. The kill loop starts
 * one child after another, kills it in the middle of its saves, reaps it and then checks what it
 * left behind. The size-limit run gets its child's answer through a pipe and the exit code through
 * waitpid.
 */
#include "tests/support/crashsafety.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <thread>

namespace testsupport {

namespace {

// Reads all a child wrote into the pipe until it closes.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    return text;
}

void WaitFor(pid_t pid, int* status)
{
    while (::waitpid(pid, status, 0) < 0 && errno == EINTR) { }
}

} // namespace

std::vector<std::string> KillWhileSaving(const TKillLoopOptions& options,
                                         const std::function<void(int iteration)>& save,
                                         const std::function<std::string()>& check)
{
    std::vector<std::string> problems;
    std::mt19937 random(options.seed);
    std::uniform_int_distribution<int64_t> delay(0, options.maxDelay.count());
    const auto end = std::chrono::steady_clock::now() + options.budget;
    int iterationBase = 0;
    for (int kill = 0; kill < options.kills && std::chrono::steady_clock::now() < end; ++kill) {
        const int first = iterationBase + 1;
        // The first child saves 1, 2, 3 and so on, the second starts at 1000001, so a number read
        // back tells which child wrote it. An int has room for 2147 such steps.
        iterationBase += 1000000; // every child writes generations of its own
        const pid_t pid = ::fork();
        if (pid < 0) {
            problems.push_back("fork failed");
            break;
        }
        if (pid == 0) {
            for (int i = first;; ++i)
                save(i);
        }
        // The wait may be 0, so a child can die before its first save; check() must accept that
        // state too.
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        WaitFor(pid, &status);
        if (!WIFSIGNALED(status))
            problems.push_back("kill " + std::to_string(kill) + ": the child ended by itself");
        // Runs after the child is reaped, so that child is no longer writing while its data is
        // read.
        std::string problem = check();
        if (!problem.empty())
            problems.push_back("kill " + std::to_string(kill) + ": " + problem);
    }
    return problems;
}

TChildResult RunWithFileSizeLimit(int64_t limit, const std::function<std::string()>& work)
{
    // Handed back as it is when pipe or fork fails: not exited, code -1, empty report.
    TChildResult result;
    int fds[2];
    if (::pipe(fds) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limits{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        ::setrlimit(RLIMIT_FSIZE, &limits);
        int code = 0;
        std::string report;
        try {
            report = work();
        } catch (...) {
            report = "<exception>";
            code = 2;
        }
        const char* data = report.data();
        size_t left = report.size();
        // A pipe may take only part of the data per write, so the rest is sent in turns.
        // RLIMIT_FSIZE does not bind pipes.
        while (left > 0) {
            const ssize_t n = ::write(fds[1], data, left);
            if (n <= 0)
                break;
            data += n;
            left -= static_cast<size_t>(n);
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    // Reads before waiting: a report larger than the pipe's buffer would block the child, and
    // waiting first would then hang both. The parent's own write end is already closed, else the
    // end of the data would never come.
    result.report = ReadAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    WaitFor(pid, &status);
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace testsupport
