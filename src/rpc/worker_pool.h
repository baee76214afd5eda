#pragma once
// The worker threads that run the calls, and the strand on them that runs one session's calls one at
// a time. Only the transports' own sources include this header: the rest of the tree sees these
// types declared, not defined, and so never compiles Boost.Asio.
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <cstddef>

namespace rpc {

struct WorkerPool {
  explicit WorkerPool(std::size_t threadCount) : threads(threadCount) {}
  boost::asio::thread_pool threads;
};

struct SessionStrand {
  explicit SessionStrand(WorkerPool& pool) : executor(boost::asio::make_strand(pool.threads.get_executor())) {}
  boost::asio::strand<boost::asio::thread_pool::executor_type> executor;
};

}  // namespace rpc
