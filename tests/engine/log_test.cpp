/*
 * Checks three promises of Log: it keeps a bounded number of recent lines, it escapes control
 * bytes in the text it is given, and it remembers refusals separately from the lines. The last
 * matters because trimming throws old lines away, while the refusal count and the first refusal
 * must survive.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"

using engine::Log;
using engine::printable;

namespace {

TEST(Log, ALongPlayKeepsTheLatestLinesOnly) {
  Log log;
  // The error is the last line, so written - 2 is the number of the last info line.
  const std::size_t written = Log::kLinesKept * 3 + 11;
  for (std::size_t i = 0; i < written; ++i) {
    if (i + 1 == written)
      log.error("the last line");
    else
      log.info("line " + std::to_string(i));
  }
  EXPECT_LE(log.lines().size(), Log::kLinesKept);
  // Trimming may drop many old lines at once, but at least half the limit must remain.
  EXPECT_GE(log.lines().size(), Log::kLinesKept / 2) << "only the oldest lines go";
  EXPECT_EQ(log.lines().back().text, "the last line");
  EXPECT_EQ(log.lastError(), "the last line");
  EXPECT_FALSE(log.contains("line 0")) << "the first line is gone";
  EXPECT_EQ(log.count("line " + std::to_string(written - 2)), 1u);
}

// Strings with a zero byte are built with an explicit length, as a plain literal would end there.
TEST(Log, OutsideTextIsPrintedWithItsControlBytesEscaped) {
  const struct {
    std::string in, out;
  } cases[] = {
      {std::string("a\0b", 3), "a\\u0000b"},
      {"\x1b[2J\x1b]0;title\x07", "\\u001b[2J\\u001b]0;title\\u0007"},
      {"one\ntwo\r\tthree\x7f", "one\\u000atwo\\u000d\\u0009three\\u007f"},
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},  // a C1 control in UTF-8
      {"caf\xc3\xa9 \xe4\xb8\xad \xc2\xa0", "caf\xc3\xa9 \xe4\xb8\xad \xc2\xa0"},  // text stays
      {"\xc2", "\xc2"},                                // a cut-off sequence is not eaten
      {"back\\slash \\u0000", "back\\slash \\u0000"},  // escapes already written stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(printable(c.in), c.out);
  }
  Log log;
  // The 30 bytes include the zero byte and the newline. Escaping the newline keeps the text to a
  // single log line.
  log.error(std::string("room file a\0b.json\nforged line", 30));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "room file a\\u0000b.json\\u000aforged line");
}

TEST(Log, RefusalsAreCountedAndOutliveTheLinesTheyWrote) {
  Log log;
  log.error("the network is down");
  EXPECT_EQ(log.refusals(), 0u) << "an error is not a refusal";
  log.refuse("sprite 'svg:a\x1b.svg': cannot read");
  log.refuse("settings s.json: not valid JSON");
  EXPECT_EQ(log.refusals(), 2u);
  EXPECT_EQ(log.firstRefusal(), "sprite 'svg:a\\u001b.svg': cannot read");
  EXPECT_EQ(log.lastError(), "settings s.json: not valid JSON") << "a refusal is an error line";
  // Twice the limit is enough to push out the lines that the refusals wrote.
  for (std::size_t i = 0; i < Log::kLinesKept * 2; ++i) log.info("play");
  EXPECT_FALSE(log.contains("sprite"));
  EXPECT_EQ(log.refusals(), 2u) << "a long play does not forget that something was refused";
  EXPECT_EQ(log.firstRefusal(), "sprite 'svg:a\\u001b.svg': cannot read");
}

}  // namespace
