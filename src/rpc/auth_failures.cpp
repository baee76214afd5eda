/*
 * Counts refused logins per client address under one mutex. Failed raises the count and, from the
 * fifth failure in a row, sets a time before which WaitFor reports a wait, while Succeeded forgets
 * the address.
 */
#include "rpc/auth_failures.h"

#include <algorithm>

#include "log/monthly_log.h"

namespace rpc {

std::chrono::milliseconds AuthFailures::WaitFor(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto it = records_.find(address);
  if (it == records_.end() || it->second.blockedUntil <= now) return std::chrono::milliseconds(0);
  // Rounded up, so 0.4 ms left reads as 1 ms, never as the zero that means try now.
  return std::chrono::ceil<std::chrono::milliseconds>(it->second.blockedUntil - now);
}

void AuthFailures::Failed(const std::string& address, std::string_view transport, Clock::time_point now) {
  int failures;
  {
    std::lock_guard lock(mutex_);
    if (records_.size() >= kMaxAddresses) Prune(now);
    Record& record = records_[address];
    // A quiet spell as long as the longest wait starts the count again.
    if (now - record.lastFailure > kMaxWait) record.failures = 0;
    failures = ++record.failures;
    record.lastFailure = now;
    if (failures >= kFreeFailures) {
      // 5th failure: 1 s; 6th: 2 s; 7th: 4 s; the 11th would be 64 s, held to 60 s. The cap of 16
      // keeps the shift small.
      const int doublings = std::min(failures - kFreeFailures, 16);
      const auto wait = std::min<std::chrono::milliseconds>(kFirstWait * (1 << doublings), kMaxWait);
      record.blockedUntil = now + wait;
    }
  }
  synclog::P_Gera_Log("Autenticação recusada: endereço " + address + " (" + std::string(transport) + "), " +
                      std::to_string(failures) + (failures == 1 ? " falha seguida" : " falhas seguidas"));
}

void AuthFailures::Succeeded(const std::string& address) {
  std::lock_guard lock(mutex_);
  records_.erase(address);
}

void AuthFailures::Prune(Clock::time_point now) {
  std::erase_if(records_, [now](const auto& entry) {
    return now - entry.second.lastFailure > kMaxWait && entry.second.blockedUntil <= now;
  });
}

}  // namespace rpc
