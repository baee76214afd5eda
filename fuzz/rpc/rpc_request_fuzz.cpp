// Feeds arbitrary request targets and bodies through the REST reader and argument binding.
// Input: one byte choosing the verb, then the target, then optionally "\n\n" and the body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rpc/catalogue.h"
#include "rpc/dispatch.h"
#include "rpc/http_target.h"
#include "text/ascii.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto verb = static_cast<rpc::HttpVerb>(data[0] % 5);
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = input.find("\n\n");
  const std::string_view target = input.substr(0, split);
  const std::string_view body = split == std::string_view::npos ? std::string_view() : input.substr(split + 2);

  rpc::TargetError error;
  const auto parsed = rpc::parseRestTarget(target, verb, "datasnap", "rest", error);
  if (!parsed) {
    if (error.status != 400 && error.status != 404) __builtin_trap();
    return 0;
  }
  for (const std::string& arg : parsed->args) (void)text::IsValidUtf8(arg);
  const rpc::MethodSpec* method = rpc::findMethod(parsed->methodName);
  if (method == nullptr) return 0;
  try {
    rpc::Call call = rpc::bindHttpCall(*method, parsed->args, body);
    const rpc::JsonStyle style{parsed->asciiJson};
    std::string answer;
    for (const std::string& arg : parsed->args) {
      answer = rpc::encodeResult(call, rpc::Result::Text(arg), style);
      if (!text::IsValidUtf8(answer) || !rpc::isJsonValue(answer)) __builtin_trap();
    }
    answer = rpc::encodeResult(call, rpc::Result::Json(std::string(body)), style);
    if (!text::IsValidUtf8(answer)) __builtin_trap();
  } catch (const rpc::CallError&) {
  }
  return 0;
}
