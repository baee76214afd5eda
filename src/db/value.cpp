/*
 * Holds a database value as a variant of null, text, number and date-time, and converts between
 * them. Numbers are kept as canonical decimal text from NormalizeDecimal, with no exponent, sign
 * only when nonzero, and no leading or trailing zeros, so equal values get the same text. Device
 * output writes numbers with a decimal comma and dates day first. AsFloat and AsInteger read
 * numbers or numeric text, treating null and blank text as zero.
 */
#include "db/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "db/error.h"

namespace db {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

namespace {

// Fast path for what drivers send: [-]digits[.digits] with no exponent. Returns false to defer to
// the general parser.
bool NormalizeSimpleDecimal(std::string_view s, std::string& out) {
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) i = 1;
  const std::size_t intBegin = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  const std::size_t intEnd = i;
  std::size_t fracBegin = i, fracEnd = i;
  if (i < s.size() && s[i] == '.') {
    fracBegin = ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    fracEnd = i;
  }
  // Rejects trailing characters and strings with no digit at all, such as "-" or ".", and anything
  // with '+', ',' or an exponent, which the general parser then handles.
  if (i != s.size() || (intEnd == intBegin && fracEnd == fracBegin)) return false;
  std::size_t lead = intBegin;
  while (lead < intEnd && s[lead] == '0') ++lead;
  while (fracEnd > fracBegin && s[fracEnd - 1] == '0') --fracEnd;
  out.clear();
  // Every zero collapses to an unsigned "0", so "-000.000" gives "0"; "-0012.3400" gives "-12.34"
  // and ".5" gives "0.5".
  if (lead == intEnd && fracEnd == fracBegin) {
    out.push_back('0');
    return true;
  }
  if (negative) out.push_back('-');
  if (lead == intEnd)
    out.push_back('0');
  else
    out.append(s.data() + lead, intEnd - lead);
  if (fracEnd > fracBegin) {
    out.push_back('.');
    out.append(s.data() + fracBegin, fracEnd - fracBegin);
  }
  return true;
}

}  // namespace

bool NormalizeDecimal(std::string_view s, std::string& out) {
  if (NormalizeSimpleDecimal(s, out)) return true;
  // [+-] digits [. digits] [(e|E) [+-] digits], or [+-] . digits ...; ',' may stand for '.'.
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string intDigits, fracDigits;
  while (i < s.size() && IsDigit(s[i])) intDigits.push_back(s[i++]);
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    ++i;
    while (i < s.size() && IsDigit(s[i])) fracDigits.push_back(s[i++]);
  }
  if (intDigits.empty() && fracDigits.empty()) return false;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    if (i >= s.size() || !IsDigit(s[i])) return false;
    while (i < s.size() && IsDigit(s[i])) {
      // Digits accumulate only while the exponent is below 100000, so it cannot overflow; anything
      // larger is rejected just after.
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (exponent >= 100000) return false;  // absurd exponents are not numbers we render
    if (expNegative) exponent = -exponent;
  }
  if (i != s.size()) return false;

  // All significant digits, and the position of the decimal point within them.
  std::string digits = intDigits + fracDigits;
  // point counts the digits before the decimal point once the exponent is applied. For "0,00123",
  // digits are "000123" and point is 1; stripping three zeros gives "123" with point -2, printed
  // as "0.00123". For "1,5e2", digits are "15" and point is 3, giving "150".
  long long point = static_cast<long long>(intDigits.size()) + exponent;
  // Strip leading zeros (adjusting the point) and trailing zeros (they do not move the point).
  std::size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  digits.erase(0, lead);
  point -= static_cast<long long>(lead);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  out.clear();
  if (digits.empty()) {
    out = "0";
    return true;
  }
  if (negative) out.push_back('-');
  const long long n = static_cast<long long>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
  } else {
    // A point inside the digits splits them: "12.5e-1" has digits "125" and point 1, giving
    // "1.25".
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point), std::string::npos);
  }
  return true;
}

Value Value::Text(std::string text) {
  Value v;
  v.v_ = std::move(text);
  return v;
}

Value Value::Number(std::string_view decimal) {
  Value v;
  NumberRep rep;
  if (!NormalizeDecimal(decimal, rep.digits)) throw Error("not a number: \"" + std::string(decimal) + "\"", "22018");
  v.v_ = std::move(rep);
  return v;
}

// Like Number, but it reports failure instead of throwing, and leaves out untouched when the text
// is not a number.
bool Value::TryNumber(std::string_view decimal, Value& out) {
  NumberRep rep;
  if (!NormalizeDecimal(decimal, rep.digits)) return false;
  out.v_ = std::move(rep);
  return true;
}

Value Value::Integer(std::int64_t i) {
  Value v;
  // std::to_string of an integer is already canonical, with no leading zeros and "0" for zero, so
  // normalising is skipped.
  v.v_ = NumberRep{std::to_string(i)};
  return v;
}

Value Value::Float(double d) {
  if (!std::isfinite(d)) throw Error("not a finite number", "22003");
  char buf[64];
  // The shortest form may use an exponent, as in "1e+20", which Number expands to a 1 followed by
  // twenty zeros.
  auto res = std::to_chars(buf, buf + sizeof buf, d);  // shortest round-trip form
  return Number(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

Value Value::FromDateTime(const DateTime& dt) {
  Value v;
  v.v_ = dt;
  return v;
}

// The variant index maps straight to Kind, so both must list their alternatives in the same order.
Value::Kind Value::kind() const { return static_cast<Kind>(v_.index()); }

const std::string& Value::text() const {
  if (auto* p = std::get_if<std::string>(&v_)) return *p;
  throw Error("value is not text");
}

const std::string& Value::number() const {
  if (auto* p = std::get_if<NumberRep>(&v_)) return p->digits;
  throw Error("value is not a number");
}

const DateTime& Value::datetime() const {
  if (auto* p = std::get_if<DateTime>(&v_)) return *p;
  throw Error("value is not a date");
}

// Null appends nothing. A number's decimal point becomes a comma, so "-12.34" is written "-12,34".
// A date is written DD/MM/YYYY, with HH:MM:SS added only when the time is not midnight.
void AppendForDevice(const Value& v, std::string& out) {
  switch (v.kind()) {
    case Value::Kind::kNull:
      return;
    case Value::Kind::kText:
      out += v.text();
      return;
    case Value::Kind::kNumber: {
      const std::string& d = v.number();
      const std::size_t start = out.size();
      out += d;
      const std::size_t dot = out.find('.', start);
      if (dot != std::string::npos) out[dot] = ',';
      return;
    }
    case Value::Kind::kDateTime: {
      const DateTime& t = v.datetime();
      char buf[32];
      char* p = buf;
      // Writes the low two decimal digits of x, so a year takes two calls: 2024 gives "20" and
      // then "24".
      auto two = [&p](int x) {
        *p++ = static_cast<char>('0' + (x / 10) % 10);
        *p++ = static_cast<char>('0' + x % 10);
      };
      two(t.day);
      *p++ = '/';
      two(t.month);
      *p++ = '/';
      if (t.year >= 0 && t.year <= 9999) {
        two(t.year / 100);
        two(t.year % 100);
      } else {
        // A year outside 0 to 9999 is written in full rather than as four digits.
        p = std::to_chars(p, buf + 16, t.year).ptr;
      }
      if (!t.IsMidnight()) {
        *p++ = ' ';
        two(t.hour);
        *p++ = ':';
        two(t.minute);
        *p++ = ':';
        two(t.second);
      }
      out.append(buf, static_cast<std::size_t>(p - buf));
      return;
    }
  }
}

std::string RenderForDevice(const Value& v) {
  std::string out;
  AppendForDevice(v, out);
  return out;
}

// Text is trimmed of spaces and tabs and then normalised, so comma decimals and exponents parse: "
// 3,5 " gives 3.5. Blank text reads as 0, and a date always throws.
double AsFloat(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kNull:
      return 0;
    case Value::Kind::kNumber:
      return std::strtod(v.number().c_str(), nullptr);
    case Value::Kind::kText: {
      std::string_view t = v.text();
      while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
      while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
      if (t.empty()) return 0;
      std::string plain;
      if (!NormalizeDecimal(t, plain)) throw Error("\"" + v.text() + "\" is not a valid floating point value", "22018");
      return std::strtod(plain.c_str(), nullptr);
    }
    case Value::Kind::kDateTime:
      break;
  }
  throw Error("a date cannot be read as a number", "22018");
}

std::int64_t AsInteger(const Value& v) {
  std::string plain;
  switch (v.kind()) {
    case Value::Kind::kNull:
      return 0;
    case Value::Kind::kNumber:
      plain = v.number();
      break;
    case Value::Kind::kText: {
      std::string_view t = v.text();
      while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
      while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
      if (t.empty()) return 0;
      if (!NormalizeDecimal(t, plain)) throw Error("\"" + v.text() + "\" is not a valid integer value", "22018");
      break;
    }
    case Value::Kind::kDateTime:
      throw Error("a date cannot be read as a number", "22018");
  }
  // Dropping the fraction truncates toward zero: "-7.9" gives -7.
  const std::size_t dot = plain.find('.');
  if (dot != std::string::npos) plain.resize(dot);
  if (plain == "-" || plain.empty()) return 0;
  std::int64_t out = 0;
  auto res = std::from_chars(plain.data(), plain.data() + plain.size(), out);
  // A value beyond the int64 range, such as "1e19" normalised to twenty digits, fails from_chars
  // and raises an out-of-range error.
  if (res.ec != std::errc() || res.ptr != plain.data() + plain.size())
    throw Error("number " + plain + " is out of the integer range", "22003");
  return out;
}

}  // namespace db
