/*
 * Checks how db::Value turns numbers, text, dates and nulls into the text sent to the device, and
 * how it parses and converts numeric text. Device text uses a comma as the decimal separator,
 * drops trailing zeros and writes exponents out as plain digits. Dates are day/month/year, with
 * the time left off at exact midnight. Number values keep their kind and are stored in normalized
 * form, so equal numbers compare equal.
 */
#include "db/value.h"

#include <gtest/gtest.h>

#include "db/error.h"

namespace {

using db::DateTime;
using db::RenderForDevice;
using db::Value;

// One parameter: the text given to Value::Number and the exact text RenderForDevice must return
// for it.
struct NumberCase {
  const char* in;
  const char* device;
};

class NumberRendering : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberRendering, PlainDecimalWithComma) {
  // Streaming the input into the failure message lets a failing case name itself.
  EXPECT_EQ(RenderForDevice(Value::Number(GetParam().in)), GetParam().device) << GetParam().in;
}

// Trailing zeros and a leading "+" are dropped, and "-0" renders as "0". Exponents are written out
// in full, e.g. "-2.5E-7" becomes "-0,00000025". The 30-digit case renders exactly, so the value
// cannot pass through a double. An input that already uses a comma is also accepted.
INSTANTIATE_TEST_SUITE_P(Cases, NumberRendering,
                         ::testing::Values(NumberCase{"12.50", "12,5"}, NumberCase{"3", "3"}, NumberCase{"3.000", "3"},
                                           NumberCase{"-3", "-3"}, NumberCase{"-12.75", "-12,75"}, NumberCase{"0", "0"},
                                           NumberCase{"-0", "0"}, NumberCase{"0.00", "0"}, NumberCase{".5", "0,5"},
                                           NumberCase{"-.5", "-0,5"}, NumberCase{"+7", "7"},
                                           NumberCase{"007.10", "7,1"}, NumberCase{"1234567.89", "1234567,89"},
                                           NumberCase{"1E+20", "100000000000000000000"}, NumberCase{"1.5e3", "1500"},
                                           NumberCase{"-2.5E-7", "-0,00000025"}, NumberCase{"1e-10", "0,0000000001"},
                                           NumberCase{"123456789012345678901234567890.123",
                                                      "123456789012345678901234567890,123"},
                                           NumberCase{"0.000000000000000000000001", "0,000000000000000000000001"},
                                           NumberCase{"1,5", "1,5"}));

TEST(Value, NullRendersEmpty) {
  EXPECT_EQ(RenderForDevice(Value()), "");
  EXPECT_TRUE(Value::Null().isNull());
}

TEST(Value, TextUnchanged) {
  EXPECT_EQ(RenderForDevice(Value::Text("Ação 12.50")), "Ação 12.50");
  EXPECT_EQ(RenderForDevice(Value::Text("")), "");
}

// 0.1 renders as "0,1", the short form and not the full binary expansion. 1e21 and 1.25e-8 render
// as plain digits, and an infinite double is refused when the value is built.
TEST(Value, IntegerAndFloat) {
  EXPECT_EQ(RenderForDevice(Value::Integer(-42)), "-42");
  EXPECT_EQ(RenderForDevice(Value::Float(12.5)), "12,5");
  EXPECT_EQ(RenderForDevice(Value::Float(0.1)), "0,1");
  EXPECT_EQ(RenderForDevice(Value::Float(1e21)), "1000000000000000000000");
  EXPECT_EQ(RenderForDevice(Value::Float(1.25e-8)), "0,0000000125");
  EXPECT_THROW(Value::Float(1.0 / 0.0), db::Error);
}

// Each of these is refused: empty text, letters, two points, an exponent with no digits, a doubled
// sign, any surrounding space, grouping commas and NaN.
TEST(Value, NumberRejectsGarbage) {
  for (const char* bad : {"", "abc", "1.2.3", "1e", "--1", "1 ", " 1", "1,000.5", "NaN"})
    EXPECT_THROW(Value::Number(bad), db::Error) << bad;
}

// Only all-zero time fields omit the time. A nonzero second or fraction keeps it, and a
// three-digit year is padded to four digits.
TEST(Value, DatesAtMidnightOmitTime) {
  EXPECT_EQ(RenderForDevice(Value::FromDateTime(DateTime{2024, 12, 31, 0, 0, 0, 0})), "31/12/2024");
  EXPECT_EQ(RenderForDevice(Value::FromDateTime(DateTime{2024, 1, 5, 13, 45, 0, 0})), "05/01/2024 13:45:00");
  EXPECT_EQ(RenderForDevice(Value::FromDateTime(DateTime{2024, 1, 5, 0, 0, 1, 0})), "05/01/2024 00:00:01");
  // A fraction of a second is not midnight; seconds are shown without the fraction.
  EXPECT_EQ(RenderForDevice(Value::FromDateTime(DateTime{2024, 1, 5, 0, 0, 0, 500000000})), "05/01/2024 00:00:00");
  EXPECT_EQ(RenderForDevice(Value::FromDateTime(DateTime{987, 3, 1, 23, 59, 59, 0})), "01/03/0987 23:59:59");
}

// AsFloat also reads Text, with a comma or surrounding spaces. Null and empty text give 0.
// AsInteger truncates toward zero (-42.9 becomes -42), accepts INT64_MAX, throws for one more, and
// throws for a date.
TEST(Value, AsFloatAndAsInteger) {
  EXPECT_DOUBLE_EQ(db::AsFloat(Value::Number("12.5")), 12.5);
  EXPECT_DOUBLE_EQ(db::AsFloat(Value::Text("12,5")), 12.5);
  EXPECT_DOUBLE_EQ(db::AsFloat(Value::Text(" 3.25 ")), 3.25);
  EXPECT_DOUBLE_EQ(db::AsFloat(Value()), 0.0);
  EXPECT_DOUBLE_EQ(db::AsFloat(Value::Text("")), 0.0);
  EXPECT_THROW(db::AsFloat(Value::Text("abc")), db::Error);
  EXPECT_EQ(db::AsInteger(Value::Number("42")), 42);
  EXPECT_EQ(db::AsInteger(Value::Number("-42.9")), -42);
  EXPECT_EQ(db::AsInteger(Value::Text("17")), 17);
  EXPECT_EQ(db::AsInteger(Value()), 0);
  EXPECT_EQ(db::AsInteger(Value::Number("9223372036854775807")), INT64_MAX);
  EXPECT_THROW(db::AsInteger(Value::Number("9223372036854775808")), db::Error);
  EXPECT_THROW(db::AsInteger(Value::FromDateTime(DateTime{})), db::Error);
}

// number() returns the normalized text ("12.50" becomes "12.5"), which is why "1.0" equals "1".
TEST(Value, KindsAreKept) {
  EXPECT_EQ(Value::Text("1").kind(), Value::Kind::kText);
  EXPECT_EQ(Value::Number("1").kind(), Value::Kind::kNumber);
  EXPECT_EQ(Value::Number("12.50").number(), "12.5");
  EXPECT_THROW(Value::Text("x").number(), db::Error);
  EXPECT_EQ(Value::Number("1.0"), Value::Number("1"));
}

}  // namespace
