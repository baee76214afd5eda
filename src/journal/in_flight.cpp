/*
 * Lets one call per key run at a time. The first Acquire registers a Claim and runs; later callers
 * with the same key wait on ended_ until that claim is done. Release records the outcome, marks
 * the claim done, removes it from running_ and wakes every waiter.
 */
#include "journal/in_flight.h"

namespace journal {

InFlight::Acquired InFlight::Acquire(const std::string& key, std::chrono::steady_clock::duration wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::unique_lock lock(lock_);
  for (;;) {
    const auto it = running_.find(key);
    if (it == running_.end()) {
      auto claim = std::make_shared<Claim>();
      claim->key = key;
      running_.emplace(key, claim);
      return {std::move(claim), nullptr};
    }
    if (waiting_ >= kMaxWaiting) throw StillRunning();
    const std::shared_ptr<Claim> other = it->second;
    ++waiting_;
    const bool ended = ended_.wait_until(lock, deadline, [&] { return other->done; });
    --waiting_;
    if (!ended) throw StillRunning();
    // An uncommitted end loops back: the key is now free, so this call claims it, or another
    // waiter took it first and this one waits again under the same deadline.
    if (other->committed) return {nullptr, other};
  }
}

void InFlight::Release(const std::shared_ptr<Claim>& claim, std::optional<StoredAnswer> committed) {
  {
    std::lock_guard lock(lock_);
    claim->committed = std::move(committed);
    claim->done = true;
    const auto it = running_.find(claim->key);
    // Removes the entry only while it is still this claim, so a later claim on the same key is
    // left in place.
    if (it != running_.end() && it->second == claim) running_.erase(it);
  }
  ended_.notify_all();
}

}  // namespace journal
