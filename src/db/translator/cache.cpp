/*
 * Keeps the most recently used statement translations under one mutex: entries_ holds the pairs
 * newest first and index_ finds a pair's list node, so a hit is moved to the front with splice and
 * eviction takes the back.
 */
#include "db/translator/cache.h"

namespace db::translator {

std::optional<std::string> TranslationCache::Find(std::string_view statement) {
  std::lock_guard lock(mutex_);
  const auto it = index_.find(statement);
  if (it == index_.end()) return std::nullopt;
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->second;
}

void TranslationCache::Store(std::string_view statement, std::string translation) {
  // With capacity zero nothing is ever stored, so Find always misses.
  if (capacity_ == 0) return;
  std::lock_guard lock(mutex_);
  if (const auto it = index_.find(statement); it != index_.end()) {
    it->second->second = std::move(translation);
    entries_.splice(entries_.begin(), entries_, it->second);
    return;
  }
  entries_.emplace_front(std::string(statement), std::move(translation));
  // The index key is a view of the string inside the list node; list nodes never move, so the view
  // stays valid until that node is erased, and that is why the key is erased before pop_back.
  index_.emplace(entries_.front().first, entries_.begin());
  while (entries_.size() > capacity_) {
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
}

void TranslationCache::Clear() {
  std::lock_guard lock(mutex_);
  index_.clear();
  entries_.clear();
}

size_t TranslationCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace db::translator
