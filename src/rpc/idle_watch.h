#pragma once
// The idle limit of one client connection, for both transports: each read and each write must end
// within the limit of its start, except while a call runs. One timer watches a deadline that every
// operation moves forward, where a timer per operation would be set and cancelled twice per request.
// Only the transports' own sources include this header.
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <chrono>
#include <memory>

#include "posix/coarse_clock.h"

namespace rpc {

class IdleWatch {
 public:
  using Clock = posix::CoarseClock;  // read at every read and write

  IdleWatch(const boost::asio::io_context::executor_type& executor, std::chrono::milliseconds limit)
      : timer_(executor), limit_(limit) {}

  // The operation starting now must end within the limit.
  void Expect() { deadline_ = Clock::now() + limit_; }
  // No deadline until the next Expect (a call runs).
  void Pause() { deadline_ = Clock::time_point::max(); }
  // Watches until Stop, on the connection's thread: (owner->*close)() runs once an operation outlives its
  // deadline. The timer holds the owner weakly, so a connection nobody else holds still goes.
  template <class Owner>
  void Watch(const std::shared_ptr<Owner>& owner, void (Owner::*close)()) {
    const Clock::time_point now = Clock::now();
    timer_.expires_at(deadline_ == Clock::time_point::max() ? now + limit_ : std::max(deadline_, now));
    timer_.async_wait([this, weak = std::weak_ptr<Owner>(owner), close](boost::system::error_code ec) {
      const std::shared_ptr<Owner> self = weak.lock();
      if (ec || !self || stopped_) return;  // this watch lives as long as its owner
      if (deadline_ <= Clock::now()) return ((*self).*close)();
      Watch(self, close);
    });
  }
  void Stop() {
    stopped_ = true;
    timer_.cancel();
  }

 private:
  boost::asio::basic_waitable_timer<Clock, boost::asio::wait_traits<Clock>, boost::asio::io_context::executor_type>
      timer_;
  const std::chrono::milliseconds limit_;
  Clock::time_point deadline_ = Clock::time_point::max();
  bool stopped_ = false;
};

}  // namespace rpc
