// A call that may block on the file system for long (the folder test on a mount that hangs, the
// open of a named pipe that no one writes to yet), made on a thread of its own, so that the
// thread that wants its answer can look at the keyboard while it waits and can leave it at a
// key: the call then returns on its own, to no one. Platform-free.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

template <class Result>
class LeavableCall {
 public:
  // Starts the call, which must own (or share) everything it uses. Where the system gives no
  // thread, makes it here and now.
  explicit LeavableCall(std::function<Result()> call) : shared_(std::make_shared<Shared>()) {
    shared_->call = std::move(call);
    try {
      thread_ = std::thread([shared = shared_] { shared->run(); });
    } catch (const std::system_error&) {
      shared_->run();
    }
  }

  // A call that returned is waited for to its thread's end, so that no thread is still ending
  // while the process ends (which can hang the MinGW runtime); one that hasn't is left.
  ~LeavableCall() {
    if (!thread_.joinable()) return;
    bool returned = false;
    {
      const std::lock_guard<std::mutex> lock(shared_->mutex);
      returned = shared_->done;
    }
    if (returned) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }

  LeavableCall(const LeavableCall&) = delete;
  LeavableCall& operator=(const LeavableCall&) = delete;

  // Waits at most `wait` for the call to return; true once it has.
  bool wait(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    return shared_->ended.wait_for(lock, wait, [this] { return shared_->done; });
  }

  // Once wait() answered true: what the call returned, or the exception it threw, thrown here.
  Result take() {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->failure) std::rethrow_exception(shared_->failure);
    return std::move(*shared_->result);
  }

 private:
  struct Shared {
    std::function<Result()> call;
    std::optional<Result> result;
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;

    void run() {
      std::optional<Result> answer;
      std::exception_ptr thrown;
      try {
        answer.emplace(call());
      } catch (...) {
        thrown = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(mutex);
      result = std::move(answer);
      failure = thrown;
      done = true;
      ended.notify_all();
    }
  };

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};
