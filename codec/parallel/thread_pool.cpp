/*
 * Runs tasks from one mutex-guarded queue on threads that are started as tasks arrive. Queue puts
 * a task in and wakes a worker; Work takes the front one, runs it without the lock and marks it
 * Finished, the stage Wait and Finished look for. A task's stage changes only under the mutex,
 * together with the queue.
 */
#include "codec/parallel/thread_pool.h"

#include <algorithm>
#include <utility>

namespace norix::codec {

ThreadPool::ThreadPool(int threads) : threads_(threads < 1 ? 1 : threads) {}

ThreadPool::~ThreadPool() { Stop(); }

void ThreadPool::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Dropped counts as done, so a Wait on a task that will not run returns instead of
        // blocking for good.
        for (const auto& task : queue_) task->stage_ = PoolTask::Stage::Dropped;
        queue_.clear();
    }
    queued_.notify_all();
    finished_.notify_all();
    // Joined with the mutex released, since a worker needs it to mark its last task and to see
    // stopping_.
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

void ThreadPool::Queue(std::shared_ptr<PoolTask> task, bool first) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task->stage_ = PoolTask::Stage::Queued;
        if (first) {
            queue_.push_front(std::move(task));
        } else {
            queue_.push_back(std::move(task));
        }
    }
    queued_.notify_one();
    // One more worker per task until all run. A thread that cannot be
    // started throws; the task stays queued for the workers there are, and
    // the caller's handler ends the pool.
    if (workers_.size() < static_cast<std::size_t>(threads_)) {
        // With threads_ = 3 the workers get 0, 1 and 2. workers_ is not under the mutex, so tasks
        // must be submitted from one thread at a time.
        const int index = static_cast<int>(workers_.size());
        workers_.emplace_back(&ThreadPool::Work, this, index);
    }
}

void ThreadPool::Submit(std::shared_ptr<PoolTask> task) { Queue(std::move(task), false); }

void ThreadPool::SubmitFirst(std::shared_ptr<PoolTask> task) { Queue(std::move(task), true); }

bool ThreadPool::Finished(const PoolTask& task) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Done(task);
}

void ThreadPool::Wait(const PoolTask& task) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return Done(task); });
}

void ThreadPool::Drop(PoolTask& task) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A task a worker has already taken runs to its end.
    if (task.stage_ != PoolTask::Stage::Queued) return;
    const auto it = std::find_if(queue_.begin(), queue_.end(),
                                 [&](const std::shared_ptr<PoolTask>& queued) { return queued.get() == &task; });
    if (it != queue_.end()) queue_.erase(it);
    task.stage_ = PoolTask::Stage::Dropped;
}

void ThreadPool::Work(int worker) {
    for (;;) {
        std::shared_ptr<PoolTask> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            // Keeps the task alive through Run, now that the queue lets go of it.
            task = std::move(queue_.front());
            queue_.pop_front();
            task->stage_ = PoolTask::Stage::Running;
        }
        task->Run(worker);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task->stage_ = PoolTask::Stage::Finished;
        }
        // Waiters for different tasks share this condition, so waking just one could wake the
        // wrong one.
        finished_.notify_all();
    }
}

}  // namespace norix::codec
