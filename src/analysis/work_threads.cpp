#include "analysis/work_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// One call's work, on its caller's stack, shared out by the items' index.
struct Job {
  void (*run)(void*, std::size_t);
  void* context;
  std::size_t count;
  std::atomic<std::size_t> next{0};
  unsigned seats;  // the kept threads that may still join it
  // The kept threads that joined it and haven't left; changed under the pool's lock, read
  // without it while the caller waits for them a moment before it sleeps.
  std::atomic<unsigned> working{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;  // the first item's failure, set by the thread whose item failed

  // Takes items until none is left. An item that throws ends the job for every thread: the
  // items not taken yet are left, and the failure waits for the caller.
  void workThrough() noexcept {
    try {
      for (std::size_t i = next++; i < count; i = next++) run(context, i);
    } catch (...) {
      if (!failed.exchange(true)) failure = std::current_exception();
      next = count;
    }
  }
};

// A thread that runs out of work waits for the next a moment before it sleeps: the work on a
// large list comes in phases one right after the other (the widths, the padding, the sort's
// passes, the copy, the depth scans), and a sleeping thread takes long to wake, longest on a
// virtual machine whose idle CPUs its host has halted: through a slow file system, where the
// CPUs idle while a folder of a million files is read, the run took about 1 % less with it.
constexpr auto waitBeforeSleeping = std::chrono::microseconds(500);

// Spins until `done` or waitBeforeSleeping has passed; tells whether `done`. Yields as it
// spins: where more threads than CPUs wait, the working ones get the CPUs.
template <class Done>
bool waitAMoment(Done done) {
  const auto until = std::chrono::steady_clock::now() + waitBeforeSleeping;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::yield();
  }
}

// The kept threads. Each waits for a job with a seat left, works through it with its caller
// and waits again. A caller waits only for the threads that joined its job: one that comes
// once every item is taken finds nothing to do, and one that never comes is not waited for.
class WorkPool {
 public:
  // Works through the job with the kept threads that join it; returns once none of them
  // touches it any more.
  void run(Job& job) {
    bool posted = true;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      try {
        open_.push_back(&job);
        ++posted_;
        startThreadsForSeats();
      } catch (const std::bad_alloc&) {
        // No room to post the job: this thread does it alone.
        posted = false;
      }
    }
    if (posted) jobPosted_.notify_all();
    job.workThrough();
    if (!posted) return;
    std::unique_lock<std::mutex> lock(mutex_);
    // No thread joins it from here on; the ones that did finish their last items.
    open_.erase(std::remove(open_.begin(), open_.end(), &job), open_.end());
    if (job.working == 0) return;
    lock.unlock();
    if (waitAMoment([&job] { return job.working == 0; })) {
      // The last one left changes nothing of the job after it leaves, under the lock: taking
      // the lock once waits for it to let go.
      lock.lock();
      return;
    }
    lock.lock();
    helperLeft_.wait(lock, [&job] { return job.working == 0; });
  }

 private:
  // Work called from work on threads (the depths at once, each on threads of its own) asks for
  // more than eight; this bounds what a burst of calls may start.
  static constexpr unsigned mostThreads = 32;

  // Under the lock: as many threads waiting as the open jobs have seats.
  void startThreadsForSeats() {
    unsigned seats = 0;
    for (const Job* job : open_) seats += job->seats;
    while (idle_ < seats && threads_ < mostThreads) {
      try {
        std::thread([this] { serve(); }).detach();
      } catch (const std::system_error&) {
        return;
      } catch (const std::bad_alloc&) {
        return;
      }
      ++threads_;
      ++idle_;
    }
  }

  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (open_.empty()) {
        const unsigned seen = posted_;
        lock.unlock();
        waitAMoment([this, seen] { return posted_ != seen; });
        lock.lock();
      }
      jobPosted_.wait(lock, [this] { return !open_.empty(); });
      Job* job = open_.front();
      if (--job->seats == 0) open_.erase(open_.begin());
      ++job->working;
      --idle_;
      lock.unlock();
      job->workThrough();
      lock.lock();
      ++idle_;
      if (--job->working == 0) helperLeft_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable jobPosted_;
  std::condition_variable helperLeft_;
  std::vector<Job*> open_;  // the jobs with seats left, oldest first
  std::atomic<unsigned> posted_{0};  // the jobs posted so far, changed under the lock
  unsigned threads_ = 0;
  unsigned idle_ = 0;  // the threads not working on a job
};

// Never destroyed: its threads wait on it until the process ends.
WorkPool& workPool() {
  static WorkPool* const pool = new WorkPool;
  return *pool;
}

}  // namespace

void runShared(unsigned helpers, std::size_t count, void (*run)(void* context, std::size_t i),
               void* context) {
  Job job{run, context, count, {}, helpers, 0, {false}, {}};
  workPool().run(job);
  if (job.failure) std::rethrow_exception(job.failure);
}
