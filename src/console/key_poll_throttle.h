// Decides which key polls really ask the keyboard. A report polls between names, millions of
// times on a large folder, and a system call per poll would dominate its time; a person
// can't tell a key seen a few milliseconds late. The first poll always asks, so that keys
// pressed before the report started are seen at once.
#pragma once

#include <chrono>

class KeyPollThrottle {
 public:
  bool due() {
    if (started_ && ++callsSinceClockRead_ < callsBetweenClockReads) return false;
    callsSinceClockRead_ = 0;
    const Clock::time_point now = Clock::now();
    if (started_ && now - lastPoll_ < interval) return false;
    started_ = true;
    lastPoll_ = now;
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int callsBetweenClockReads = 16;
  static constexpr std::chrono::milliseconds interval{5};

  bool started_ = false;
  int callsSinceClockRead_ = 0;
  Clock::time_point lastPoll_{};
};
