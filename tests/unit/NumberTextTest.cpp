/*
 * The tests pin how the text of a number field becomes a value. Both readers skip leading blanks,
 * accept one sign and stop at the first character that is no digit; without a digit there is no
 * value. They differ at the limits: the byte reader rejects a number outside 0 to 255, while the
 * int reader clamps to the 32-bit range.
 */
#include <gtest/gtest.h>

#include "app/NumberText.h"

namespace korvel {
namespace {

TEST(NumberTextTest, ByteFieldAcceptsAndRejectsAsTheExchangeReads) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  } cases[] = {
      {"0", 0},
      {"255", 255},
      {"+7", 7},
      {"  42", 42},
      {"\t42", 42},
      {"42abc", 42},
      {"-0", 0},
      {"256", std::nullopt},
      {"-1", std::nullopt},
      {"x", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"- 1", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    // The presence of a value is asserted first, so the dereference below is reached only when
    // both sides have one.
    std::optional<uint8_t> value = ReadByteField(c.text);
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << '"' << c.text << '"';
    if (value) {
      EXPECT_EQ(*value, *c.expected) << '"' << c.text << '"';
    }
  }
}

// 2147483648 is one above the maximum and reads as 2147483647, not as a failure.
TEST(NumberTextTest, IntFieldReadsSignedNumbersAndSaturatesBeyond32Bits) {
  struct Case {
    const char* text;
    std::optional<int32_t> expected;
  } cases[] = {
      {"-5", -5},
      {"25", 25},
      {" +12 apples", 12},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999", -2147483647 - 1},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"--5", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIntField(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(NumberTextTest, OnlyTheFirst63CharactersAreRead) {
  // With 62 blanks the "7" is character 63 and is read. One more blank pushes it to position 64,
  // leaving only blanks. In "78" the 8 is cut off, so the result is 7.
  std::string blanks(62, ' ');
  EXPECT_EQ(ReadIntField(blanks + "7"), 7);
  EXPECT_EQ(ReadIntField(blanks + " 7"), std::nullopt);
  EXPECT_EQ(ReadIntField(blanks + "78"), 7);
}

}  // namespace
}  // namespace korvel
