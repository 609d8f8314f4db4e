#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A thread that lives as long as its host and runs what is posted to it, in order. A host starts
// its fork server and has its decoder processes forked on one (they are made children of the thread
// that started the server): a process's parent-death signal follows the thread that started it, not
// the program, so that a decoder started from a pool thread that expires would be killed with that
// thread (or, without the signal, outlive the program). It ends the processes it is done with
// (their memory torn down, then reaped) on another, off the pictures' path, so that a slow end
// delays no start.
class HeifDecoderLauncher
{
public:
    HeifDecoderLauncher();
    // Runs what was posted, then ends the thread (and with it the processes it started).
    ~HeifDecoderLauncher();
    HeifDecoderLauncher(const HeifDecoderLauncher &) = delete;
    HeifDecoderLauncher &operator=(const HeifDecoderLauncher &) = delete;

    // Runs `task` on the thread, after what was posted before, and waits for it.
    void run(const std::function<void()> &task);
    // Runs `task` on the thread, after what was posted before, without waiting.
    void post(std::function<void()> task);

private:
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
    bool m_ending = false;
    std::thread m_thread; // last: started once the rest is set up
};
