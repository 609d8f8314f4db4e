/*
 * Runs posted tasks one at a time, in order, on one worker thread: post() queues them under
 * m_mutex and wakes serve(), while run() posts a wrapper and blocks on a local flag until that
 * wrapper has run.
 */
#include "HeifDecoderLauncher.h"

HeifDecoderLauncher::HeifDecoderLauncher()
    : m_thread([this] { serve(); })
{
}

HeifDecoderLauncher::~HeifDecoderLauncher()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_posted.notify_one();
    m_thread.join();
}

void HeifDecoderLauncher::run(const std::function<void()> &task)
{
    // Waiting here from the worker itself would never end, because the wrapper could not run while
    // this task holds the thread.
    if (std::this_thread::get_id() == m_thread.get_id()) {
        task();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    post([&] {
        task();
        const std::lock_guard lock(doneMutex);
        done = true;
        doneChanged.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneChanged.wait(lock, [&] { return done; });
}

void HeifDecoderLauncher::post(std::function<void()> task)
{
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_posted.notify_one();
}

void HeifDecoderLauncher::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_posted.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
        // The queue is empty here only once m_ending is set, so every task posted before
        // destruction still runs before join() returns.
        if (m_tasks.empty())
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}
