#include "rpc/json_text.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>

#include "rpc/text.h"

namespace rpc {
namespace {

void appendEscape(std::string& out, unsigned code) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
  out += buffer;
}

// Decodes the code point of a well-formed UTF-8 sequence of the given length.
std::uint32_t codePoint(std::string_view s, std::size_t pos, std::size_t length) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[pos + i])); };
  switch (length) {
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// Appends a non-ASCII character (already valid UTF-8) either as is or escaped.
void appendNonAscii(std::string& out, std::string_view valid, std::size_t& pos, JsonStyle style) {
  const std::size_t length = utf8Length(static_cast<unsigned char>(valid[pos]));
  if (!style.asciiOnly) {
    out.append(valid.substr(pos, length));
  } else {
    const std::uint32_t cp = codePoint(valid, pos, length);
    if (cp >= 0x10000) {
      const std::uint32_t v = cp - 0x10000;
      appendEscape(out, 0xD800 + (v >> 10));
      appendEscape(out, 0xDC00 + (v & 0x3FF));
    } else {
      appendEscape(out, cp);
    }
  }
  pos += length;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text, JsonStyle style) {
  const std::string sanitized = isValidUtf8(text) ? std::string() : sanitizeUtf8(text);
  const std::string_view valid = sanitized.empty() ? text : std::string_view(sanitized);
  out.push_back('"');
  for (std::size_t pos = 0; pos < valid.size();) {
    const unsigned char c = static_cast<unsigned char>(valid[pos]);
    if (c >= 0x80) {
      appendNonAscii(out, valid, pos, style);
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) appendEscape(out, c);
        else out.push_back(static_cast<char>(c));
    }
    ++pos;
  }
  out.push_back('"');
}

std::string restyleJson(std::string_view json, JsonStyle style) {
  const bool valid = isValidUtf8(json);
  if (valid && !style.asciiOnly) return std::string(json);
  const std::string sanitized = valid ? std::string(json) : sanitizeUtf8(json);
  if (!style.asciiOnly) return sanitized;
  // Outside strings valid JSON holds only ASCII, so every non-ASCII character is inside a string.
  std::string out;
  out.reserve(sanitized.size() + sanitized.size() / 4);
  for (std::size_t pos = 0; pos < sanitized.size();) {
    if (static_cast<unsigned char>(sanitized[pos]) >= 0x80) {
      appendNonAscii(out, sanitized, pos, style);
    } else {
      out.push_back(sanitized[pos++]);
    }
  }
  return out;
}

bool isJsonValue(std::string_view text) {
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  return !doc.HasParseError();
}

}  // namespace rpc
