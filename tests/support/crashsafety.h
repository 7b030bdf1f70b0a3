#pragma once

// Harnesses for the crash-safety tests of the stores: a child process saving in a loop
// that is killed at random moments, and a child whose files may not grow past a limit
// (a full disk without a small file system of its own).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct TKillLoopOptions
{
    int kills = 40; // how many times the child is killed
    std::chrono::milliseconds budget{4000}; // the whole loop stops after this
    std::chrono::microseconds maxDelay{20000}; // a kill comes within this after the start
    unsigned seed = 1; // the random kill moments repeat per seed
};

// Forks a child that calls save(iteration) for iteration = 1, 2, ... until it is killed
// with SIGKILL at a random moment; after each kill the parent calls check(), which
// answers an empty text when what the child saved reads back whole, else what is wrong.
// Answers every problem found (empty: all whole). Stops after `kills` kills or the
// budget. The child never returns into the test framework.
std::vector<std::string> KillWhileSaving(const TKillLoopOptions& options,
                                         const std::function<void(int iteration)>& save,
                                         const std::function<std::string()>& check);

struct TChildResult
{
    bool exited = false; // ended by itself (not by a signal)
    int exitCode = -1;
    std::string report; // what work() answered
};

// Runs work() in a child process whose files may not grow past `limit` bytes
// (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write fails with EFBIG as on a full
// disk) and hands back what it answered.
TChildResult RunWithFileSizeLimit(int64_t limit, const std::function<std::string()>& work);

} // namespace testsupport
