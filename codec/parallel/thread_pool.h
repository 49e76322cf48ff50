// The threads that decode or encode the blocks of a stream in parallel: a
// queue of tasks and up to a given number of workers that take them in
// order. A worker starts with the first task it is needed for, so a short
// stream starts only the threads it uses. Each worker has an index, so that
// a task can keep state per worker (a block decoder or encoder, set up on
// its own thread and reused task after task).
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace norix::codec {

class PoolTask {
public:
    virtual ~PoolTask() = default;
    // Runs on worker `worker` (0 to the pool's thread count - 1); must not
    // throw.
    virtual void Run(int worker) = 0;

private:
    friend class ThreadPool;
    enum class Stage { Waiting, Queued, Running, Finished, Dropped };
    Stage stage_ = Stage::Waiting;  // guarded by the pool's mutex
};

class ThreadPool {
public:
    explicit ThreadPool(int threads);
    ~ThreadPool();  // drops the queued tasks, waits for the running ones
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int Threads() const { return threads_; }

    // Queues the task behind the others. The pool holds it until it has run.
    void Submit(std::shared_ptr<PoolTask> task);
    // Queues the task ahead of every other.
    void SubmitFirst(std::shared_ptr<PoolTask> task);
    // True once the task has run (or was dropped).
    bool Finished(const PoolTask& task);
    // Waits until the task has run (or was dropped).
    void Wait(const PoolTask& task);
    // A task no longer wanted: not run if still queued.
    void Drop(PoolTask& task);

private:
    void Queue(std::shared_ptr<PoolTask> task, bool first);
    void Work(int worker);
    void Stop();
    static bool Done(const PoolTask& task) {
        return task.stage_ == PoolTask::Stage::Finished || task.stage_ == PoolTask::Stage::Dropped;
    }

    const int threads_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<PoolTask>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace norix::codec
