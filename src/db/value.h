#pragma once
// db::Value: one database value that keeps its kind (text, number, date/time, null), and the
// text the devices receive for it.
//
//   kind       holds
//   kNull      nothing
//   kText      UTF-8 text (binary columns arrive here as raw bytes)
//   kNumber    an exact decimal in plain form: optional '-', digits, optional '.' and digits
//              (never an exponent, never a comma), e.g. "1234.5", "-0.001", "100000000000000000000"
//   kDateTime  a calendar date with time of day (no time zone)
//
// RenderForDevice() is the one text form the devices receive. AsFloat()/AsInteger() read a value as
// a number (text is parsed too; null gives 0).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace db {

struct DateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
  std::uint32_t nanosecond = 0;

  bool IsMidnight() const { return hour == 0 && minute == 0 && second == 0 && nanosecond == 0; }
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

class Value {
 public:
  enum class Kind { kNull, kText, kNumber, kDateTime };

  Value() = default;  // null
  static Value Null() { return Value(); }
  static Value Text(std::string text);
  // From any decimal literal: "12.50", "-3", "1.5E+20", "1,5" (comma accepted as the decimal
  // separator). Throws db::Error for anything else.
  static Value Number(std::string_view decimal);
  // As Number(), but returns false (out unchanged) instead of throwing.
  static bool TryNumber(std::string_view decimal, Value& out);
  static Value Integer(std::int64_t v);
  // Exact shortest decimal of a double; NaN and infinities throw db::Error.
  static Value Float(double v);
  static Value FromDateTime(const DateTime& dt);

  Kind kind() const;
  bool isNull() const { return kind() == Kind::kNull; }
  bool isText() const { return kind() == Kind::kText; }
  bool isNumber() const { return kind() == Kind::kNumber; }
  bool isDatetime() const { return kind() == Kind::kDateTime; }

  // Raw content. text(): the text of a kText value; number(): the plain decimal of a kNumber value;
  // datetime(): the date of a kDateTime value. Asking the wrong kind throws db::Error.
  const std::string& text() const;
  const std::string& number() const;
  const DateTime& datetime() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  struct NumberRep {
    std::string digits;
    friend bool operator==(const NumberRep&, const NumberRep&) = default;
  };
  std::variant<std::monostate, std::string, NumberRep, DateTime> v_;
};

// The text a device receives for a value:
//   null -> ""; text -> unchanged;
//   number -> plain decimal, ',' as decimal separator, no grouping, no exponent, no trailing zeros
//             (12.50 -> "12,5", 3 -> "3", -0.5 -> "-0,5", 1E+20 -> "100000000000000000000");
//   date/time -> "dd/mm/yyyy hh:mm:ss", or "dd/mm/yyyy" at exactly midnight.
std::string RenderForDevice(const Value& v);
// Appends the same text to out (no temporary string; used on hot paths).
void AppendForDevice(const Value& v, std::string& out);

// Number of a value: numbers exactly as far as a double allows; text parsed as a decimal with '.' or
// ',' (leading/trailing blanks ignored); null and empty text give 0. Other text and dates throw.
double AsFloat(const Value& v);
// Integer of a value: as AsFloat, truncated toward zero; numbers beyond the 64-bit range throw.
std::int64_t AsInteger(const Value& v);

// Canonical plain decimal of a number literal ("+012.500" -> "12.5", "1E3" -> "1000", "1,5" ->
// "1.5", "-0" -> "0"). Returns false when text is not a number literal.
bool NormalizeDecimal(std::string_view text, std::string& out);

}  // namespace db
