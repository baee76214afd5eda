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

void AppendTwo(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + (v / 10) % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

bool NormalizeDecimal(std::string_view s, std::string& out) {
  // [+-] digits [. digits] [(e|E) [+-] digits], or [+-] . digits ...; ',' may stand for '.'.
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string int_digits, frac_digits;
  while (i < s.size() && IsDigit(s[i])) int_digits.push_back(s[i++]);
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    ++i;
    while (i < s.size() && IsDigit(s[i])) frac_digits.push_back(s[i++]);
  }
  if (int_digits.empty() && frac_digits.empty()) return false;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    if (i >= s.size() || !IsDigit(s[i])) return false;
    while (i < s.size() && IsDigit(s[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (exponent >= 100000) return false;  // absurd exponents are not numbers we render
    if (exp_negative) exponent = -exponent;
  }
  if (i != s.size()) return false;

  // All significant digits, and the position of the decimal point within them.
  std::string digits = int_digits + frac_digits;
  long long point = static_cast<long long>(int_digits.size()) + exponent;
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
  if (!NormalizeDecimal(decimal, rep.digits))
    throw Error("not a number: \"" + std::string(decimal) + "\"", "22018");
  v.v_ = std::move(rep);
  return v;
}

Value Value::Integer(std::int64_t i) {
  Value v;
  v.v_ = NumberRep{std::to_string(i)};
  return v;
}

Value Value::Float(double d) {
  if (!std::isfinite(d)) throw Error("not a finite number", "22003");
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);  // shortest round-trip form
  return Number(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

Value Value::FromDateTime(const DateTime& dt) {
  Value v;
  v.v_ = dt;
  return v;
}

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
      AppendTwo(out, t.day);
      out.push_back('/');
      AppendTwo(out, t.month);
      out.push_back('/');
      char year[16];
      auto res = std::to_chars(year, year + sizeof year, t.year);
      for (auto len = res.ptr - year; len < 4; ++len) out.push_back('0');
      out.append(year, res.ptr);
      if (!t.IsMidnight()) {
        out.push_back(' ');
        AppendTwo(out, t.hour);
        out.push_back(':');
        AppendTwo(out, t.minute);
        out.push_back(':');
        AppendTwo(out, t.second);
      }
      return;
    }
  }
}

std::string RenderForDevice(const Value& v) {
  std::string out;
  AppendForDevice(v, out);
  return out;
}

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
      if (!NormalizeDecimal(t, plain))
        throw Error("\"" + v.text() + "\" is not a valid floating point value", "22018");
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
      if (!NormalizeDecimal(t, plain))
        throw Error("\"" + v.text() + "\" is not a valid integer value", "22018");
      break;
    }
    case Value::Kind::kDateTime:
      throw Error("a date cannot be read as a number", "22018");
  }
  const std::size_t dot = plain.find('.');
  if (dot != std::string::npos) plain.resize(dot);
  if (plain == "-" || plain.empty()) return 0;
  std::int64_t out = 0;
  auto res = std::from_chars(plain.data(), plain.data() + plain.size(), out);
  if (res.ec != std::errc() || res.ptr != plain.data() + plain.size())
    throw Error("number " + plain + " is out of the integer range", "22003");
  return out;
}

}  // namespace db
