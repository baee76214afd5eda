// The journal's writer thread. One per journal: the bodies are written in the order their calls began,
// each compressed and written into its row with the size cap's upkeep, as the row's completion is.
#include "journal/body_writer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "journal/body_codec.h"
#include "journal/store.h"

namespace journal {
namespace {

// The writers alive in this process, for FlushAll. A writer stays here until it has drained. Never
// destroyed: a journal still held at exit drains after the other statics are gone.
struct Writers {
  std::mutex lock;
  std::vector<BodyWriter*> all;
};
Writers& Alive() {
  static Writers* writers = new Writers;
  return *writers;
}

}  // namespace

BodyWriter::BodyWriter(Store& store, std::uint64_t limit, std::function<void(const std::exception&)> report)
    : store_(store), limit_(limit), report_(std::move(report)), thread_([this] { Run(); }) {
  Writers& writers = Alive();
  std::lock_guard lock(writers.lock);
  writers.all.push_back(this);
}

BodyWriter::~BodyWriter() {
  {
    std::lock_guard lock(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  Writers& writers = Alive();
  std::lock_guard lock(writers.lock);
  writers.all.erase(std::find(writers.all.begin(), writers.all.end(), this));
}

void BodyWriter::Enqueue(std::int64_t id, std::string body) {
  const std::uint64_t size = body.size();
  {
    std::unique_lock lock(lock_);
    // In turn: a large body waiting for an empty queue is not passed by smaller ones.
    const std::uint64_t turn = turns_++;
    changed_.wait(lock, [&] { return turn == queued_ && (queuedBytes_ == 0 || queuedBytes_ + size <= limit_); });
    ++queued_;  // the next turn may go, whether this one is queued or not
    try {
      queue_.push_back({id, std::move(body)});
    } catch (...) {
      ++written_;  // nothing for Flush to wait for
      changed_.notify_all();
      throw;
    }
    queuedBytes_ += size;
  }
  changed_.notify_all();
}

void BodyWriter::Flush() {
  std::unique_lock lock(lock_);
  const std::uint64_t target = queued_;
  changed_.wait(lock, [&] { return written_ >= target; });
}

void BodyWriter::FlushAll() {
  Writers& writers = Alive();
  std::lock_guard lock(writers.lock);
  for (BodyWriter* writer : writers.all) writer->Flush();
}

void BodyWriter::Run() {
  std::unique_lock lock(lock_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything is written
    const Pending pending = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    Write(pending);
    lock.lock();
    queuedBytes_ -= pending.body.size();
    ++written_;
    changed_.notify_all();
  }
}

void BodyWriter::Write(const Pending& pending) {
  std::optional<std::string> compressed;
  try {
    compressed = Compress(pending.body);
  } catch (const std::exception& error) {
    report_(error);  // the row keeps only the hash
  }
  try {
    store_.WriteBody(pending.id, compressed);
  } catch (const std::exception& error) {
    report_(error);
  }
}

}  // namespace journal
