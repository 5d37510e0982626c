#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"

using engine::Log;

namespace {

TEST(Log, ALongPlayKeepsTheLatestLinesOnly) {
  Log log;
  const std::size_t written = Log::kLinesKept * 3 + 11;
  for (std::size_t i = 0; i < written; ++i) {
    if (i + 1 == written)
      log.error("the last line");
    else
      log.info("line " + std::to_string(i));
  }
  EXPECT_LE(log.lines().size(), Log::kLinesKept);
  EXPECT_GE(log.lines().size(), Log::kLinesKept / 2) << "only the oldest lines go";
  EXPECT_EQ(log.lines().back().text, "the last line");
  EXPECT_EQ(log.lastError(), "the last line");
  EXPECT_FALSE(log.contains("line 0")) << "the first line is gone";
  EXPECT_EQ(log.count("line " + std::to_string(written - 2)), 1u);
}

}  // namespace
