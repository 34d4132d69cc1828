/*
 * Checks that typed preferences survive the trip through JSON text: Write turns int, float and
 * string values into a record, and Parse returns the values, a count of skipped members and an
 * error. Text that is not a JSON object gives an error and no values, while a bad member is only
 * skipped.
 */
#include "platform/shared/PrefsRecord.h"

#include <gtest/gtest.h>

namespace {

using plat::PrefsRecord;

TEST(PrefsRecord, EveryTypeReadsBackAsWritten) {
  PrefsRecord::Values values;
  values["coin"] = 3;
  // The lowest int, built by subtraction because 2147483648 itself does not fit an int.
  values["heart"] = -2147483647 - 1;
  values["metric"] = 120.5f;
  values["tiny"] = 0.1f;
  values["configuration"] = std::string("{\"shoes\":\"Red\"} \xC3\xA9 \"quoted\"\n");
  values["empty"] = std::string();
  const PrefsRecord::Read back = PrefsRecord::Parse(PrefsRecord::Write(values));
  EXPECT_TRUE(back.error.empty());
  EXPECT_EQ(back.skipped, 0u);
  EXPECT_EQ(back.values, values);
  EXPECT_EQ(PrefsRecord::Write(values).find("0.100000001"), std::string::npos)
      << "floats in their shortest form";
}

TEST(PrefsRecord, TextThatIsNoRecordSaysWhyAndReadsNothing) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {{"", "not JSON"},
               {"{\"coin\": {\"int\": 3", "not JSON"},
               {"[1,2]", "not a JSON object"},
               {"\"text\"", "not a JSON object"},
               {"\xff\xfe", "not JSON"}};
  for (const Case& c : cases) {
    const PrefsRecord::Read r = PrefsRecord::Parse(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_TRUE(r.values.empty()) << c.text;
  }
}

TEST(PrefsRecord, MembersWithoutATypedValueAreLeftOutAndCounted) {
  const PrefsRecord::Read r = PrefsRecord::Parse(
      R"({"coin":{"int":7},"big":{"int":4294967296},"huge":{"float":1e300},"mixed":{"int":1.5},)"
      R"("bare":5,"two":{"int":1,"float":2},"other":{"bool":true},"name":{"string":7},"gem":{"float":2}})");
  EXPECT_TRUE(r.error.empty());
  // All but coin and gem: out of range (big, huge), fractional int, no type, two types, unknown
  // type, and a number as string. The whole number 2 still counts as a float.
  EXPECT_EQ(r.skipped, 7u);
  ASSERT_EQ(r.values.size(), 2u);
  EXPECT_EQ(std::get<int>(r.values.at("coin")), 7);
  EXPECT_EQ(std::get<float>(r.values.at("gem")), 2.0f);
}

}  // namespace
