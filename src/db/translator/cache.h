#pragma once
// A bounded, thread-safe map from statement text to its translation (least recently used out).
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace db::translator {

class TranslationCache {
 public:
  explicit TranslationCache(size_t capacity) : capacity_(capacity) {}

  std::optional<std::string> Find(std::string_view statement);
  void Store(std::string_view statement, std::string translation);
  void Clear();
  size_t size() const;

 private:
  using Entry = std::pair<std::string, std::string>;
  size_t capacity_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

}  // namespace db::translator
