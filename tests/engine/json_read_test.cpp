#include "engine/core/json_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// The depth limit is measured on the text before parsing: brackets inside strings must not count,
// and an escaped quote must not end a string early (nor an escaped backslash keep one open).
TEST(JsonText, NestingIsCountedOutsideStrings) {
  struct Case {
    std::string text;
    bool deeper;
  };
  const std::vector<Case> cases = {
      {"[[1]]", false},
      {R"({"a": {"b": 1}})", false},
      {"[[[1]]]", true},
      {R"({"a": [{"b": 1}]})", true},
      {"[[]] [[]] [[]] {} []", false},  // siblings do not add up
      {R"(["[[[[", {"a": "{{{{"}])", false},
      {R"(["\"[[[[", "]]]]"])", false},
      {R"(["\\", [[1]]])", true},  // the string ends after the escaped backslash
      {R"("[[[[")", false},
  };
  for (const Case& c : cases) EXPECT_EQ(nestsDeeperThan(c.text, 2), c.deeper) << c.text;
  EXPECT_THROW(parseJsonText("[[[1]]]", {.maxDepth = 2}), JsonReadError);
  EXPECT_EQ(parseJsonText(R"(["\\", [["]]]"]]])", {.maxDepth = 3})[1][0][0], "]]]");
}

}  // namespace
}  // namespace engine
