// The code box's conversion of the typed text into a 16-bit value.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/codeentry.h"

namespace {

struct ParseCase {
  const char* text;
  std::optional<int16_t> value;
};

const ParseCase kCases[] = {
    {"3071", 3071},
    {" 3071", 3071},  // leading blanks are skipped
    {"   42", 42},
    {"+307", 307},  // a sign and three digits: no level has such a code
    {"-1", -1},
    {"0", 0},
    {"-0", 0},
    {"0307", 307},
    {"$BFF", 3071},  // hex after "$", either case
    {"$bff", 3071},
    {"-$10", -16},
    {"$FFFFFFFF", -1},  // any 32-bit pattern
    {"99999", -31073},  // formed in 32 bits, the low 16 kept (99999 - 65536)
    {"65536", 0},
    {"-2147483648", 0},
    {"", std::nullopt},  // nothing typed
    {"   ", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"$", std::nullopt},
    {"+$", std::nullopt},
    {"$-1", std::nullopt},
    {"12a", std::nullopt},  // the whole text must be consumed
    {"12 ", std::nullopt},
    {"1 2", std::nullopt},
    {"$12G", std::nullopt},
    {"\x84", std::nullopt},
    {"2147483648", std::nullopt},  // outside 32 bits
    {"4294967296", std::nullopt},
    {"$100000000", std::nullopt},
};

TEST(ParseCode, ConvertsLikeTheRuntimeOrFails) {
  for (const ParseCase& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(game::ParseCode(c.text), c.value);
  }
}

}  // namespace
