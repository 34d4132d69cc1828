/*
 * Checks the server's input rules from both sides of each limit: text formats, Base64, JSON
 * nesting and bounded numbers. The functions are called directly, with no server or store.
 */
#include <gtest/gtest.h>

#include "server/api/Validation.h"

namespace {
using namespace srv;

TEST(ServerValidation, IdsDevicesNamesAndCodes) {
  // The checks share one signature, so a function pointer lets a single table serve all four.
  struct Case {
    bool (*check)(std::string_view);
    std::string text;
    // Lengths are tried at the limit and one past it: ids end at 64 characters, names at 20, and
    // device ids run from 16 to 128. The device id with a dot has 17 characters, so the dot is
    // what gets it refused.
    bool ok;
  } cases[] = {
      {IsId, "CgkIzO2kuZ4bEAIQHA", true},
      {IsId, "save.slot-1_a", true},
      {IsId, std::string(64, 'a'), true},
      {IsId, std::string(65, 'a'), false},
      {IsId, "", false},
      {IsId, "a/b", false},
      {IsId, "a%2Fb", false},
      {IsId, "caf\xc3\xa9", false},
      {IsDevice, "0123456789abcdef", true},
      {IsDevice, "0123456789abcde", false},
      {IsDevice, std::string(128, 'x'), true},
      {IsDevice, std::string(129, 'x'), false},
      {IsDevice, "0123456789abcdef.", false},
      {IsName, "Norrik", true},
      {IsName, "Ann-Marie J. 2_", true},
      {IsName, std::string(20, 'n'), true},
      {IsName, std::string(21, 'n'), false},
      {IsName, "", false},
      {IsName, " ", false},
      {IsName, " Ann", false},
      {IsName, "Ann ", false},
      {IsName, "Ann\"", false},
      {IsName, "Ann\n", false},
      {IsLinkCode, "23456789", true},
      {IsLinkCode, "ABCDEFGH", true},
      {IsLinkCode, "ABCDEFGI", false},  // I, O, 0 and 1 are left out: they read alike
      {IsLinkCode, "abcdefgh", false},
      {IsLinkCode, "ABCDEFG", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.check(c.text), c.ok) << c.text;
}

TEST(ServerValidation, Base64IsStrict) {
  EXPECT_EQ(DecodeBase64("aGVsbG8="), "hello");
  EXPECT_EQ(DecodeBase64("aGVsbA=="), "hell");
  EXPECT_EQ(DecodeBase64("aGVs"), "hel");
  // Empty input is valid and gives an empty string, which is different from the result without a
  // value that the malformed texts below must give.
  EXPECT_EQ(DecodeBase64(""), "");
  for (const char* bad : {"aGVsbG8", "aGVs bG8=", "aGV=bG8=", "a===", "aGVsbG8*", "====", "aGVsbA=x"})
    EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

TEST(ServerValidation, JsonDepthCountsOnlyStructure) {
  EXPECT_EQ(JsonDepth(R"({"a":1})"), 1);
  // Each open bracket counts, of either kind: object, array, object, array makes 4.
  EXPECT_EQ(JsonDepth(R"({"a":[{"b":[]}]})"), 4);
  EXPECT_EQ(JsonDepth(R"({"a":"[[[[{{{{\"]]"})"), 1);  // brackets in strings, an escaped quote
  // The brackets are never closed, so the count must not depend on valid JSON. A counter that
  // called itself once per level could run out of stack here.
  EXPECT_EQ(JsonDepth(std::string(100000, '[')), 100000);
}

TEST(ServerValidation, BoundedNumbers) {
  EXPECT_EQ(ParseBounded("10", 1, 100), 10);
  EXPECT_EQ(ParseBounded("1", 1, 100), 1);
  EXPECT_EQ(ParseBounded("100", 1, 100), 100);
  // Both bounds are inclusive, so 0 and 101 are the nearest misses. A plus sign, a leading space
  // and trailing letters are refused although strtol would take them, and the last number does not
  // fit in 64 bits.
  for (const char* bad : {"0", "101", "", "-1", "+5", "5x", " 5", "99999999999999999999"})
    EXPECT_FALSE(ParseBounded(bad, 1, 100)) << bad;
}
}  // namespace
