#pragma once
#include <string>
#include <string_view>

namespace rpc {

// The gzip (RFC 1952) form of data.
std::string GzipCompress(std::string_view data);

}  // namespace rpc
