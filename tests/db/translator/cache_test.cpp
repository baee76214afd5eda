// The statement cache: repeated texts come from memory, the bound holds, concurrent callers agree.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "db/translator/cache.h"
#include "db/translator/translator.h"

namespace {

using db::translator::TranslationCache;

TEST(TranslationCache, ReturnsWhatWasStored) {
  // Find gives a result that tests false for unknown text; once the text is stored, it gives the
  // stored translation.
  TranslationCache cache(4);
  EXPECT_FALSE(cache.Find("SELECT 1 FROM DUAL"));
  cache.Store("SELECT 1 FROM DUAL", "SELECT 1");
  ASSERT_TRUE(cache.Find("SELECT 1 FROM DUAL"));
  EXPECT_EQ(*cache.Find("SELECT 1 FROM DUAL"), "SELECT 1");
}

// With capacity 2, a and b are stored, then finding a makes b the least recent, so storing c
// evicts b and size stays 2.
TEST(TranslationCache, DropsTheLeastRecentlyUsedBeyondItsCapacity) {
  TranslationCache cache(2);
  cache.Store("a", "A");
  cache.Store("b", "B");
  ASSERT_TRUE(cache.Find("a"));  // "a" is now the most recent
  cache.Store("c", "C");
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_TRUE(cache.Find("a"));
  EXPECT_FALSE(cache.Find("b"));
  EXPECT_TRUE(cache.Find("c"));
}

TEST(TranslationCache, ConcurrentTranslationsAgreeWithTheUncachedOne) {
  std::vector<std::string> statements;
  for (int i = 0; i < 50; ++i) {
    statements.push_back("SELECT NVL(A, " + std::to_string(i) + ") FROM T WHERE ROWNUM = 1");
  }
  std::vector<std::thread> threads;
  std::vector<int> mismatches(8, 0);
  // Each of 8 threads translates the 50 statements 20 times. Each thread writes only its own
  // mismatches slot, so counting needs no lock, and every cached result must equal
  // TranslateUncached.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (const std::string& s : statements) {
          if (db::TranslateOracleToPostgres(s) != db::translator::TranslateUncached(s)) ++mismatches[t];
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

// The same bad text throws on the second call too, so a failure is never kept as a cached
// translation.
TEST(TranslationCache, ErrorsAreNotRemembered) {
  EXPECT_THROW(db::TranslateOracleToPostgres("SELECT FROM"), db::TranslateError);
  EXPECT_THROW(db::TranslateOracleToPostgres("SELECT FROM"), db::TranslateError);
}

}  // namespace
