#pragma once
// What the server needs to run as one of several instances behind a load balancer: the instance tag
// that starts every session id (the balancer routes a session's calls by it), and the device's own
// address, which a trusted balancer passes in X-Forwarded-For.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rpc {

// Longest instance tag: it starts every session id and is a key of the balancer's map.
inline constexpr std::size_t kMaxInstanceTagLength = 16;

// A plain short name: 1 to kMaxInstanceTagLength ASCII letters, digits, '-' or '_' (no '.', which
// ends the tag in a session id).
bool ValidInstanceTag(std::string_view tag);

// The IPv4 or IPv6 address in text as inet_ntop writes it ("::FFFF:10.0.0.1" and "::ffff:10.0.0.1"
// alike), or nullopt when text is no address.
std::optional<std::string> NormalizedAddress(std::string_view text);

// The addresses of a comma-separated list, normalised; throws std::invalid_argument naming the first
// entry that is no address.
std::vector<std::string> ParseAddressList(std::string_view list);

// The client's address for a request from peer carrying the X-Forwarded-For values forwardedFor
// (every such header's value, joined by commas; empty when none). Only when peer is a trusted
// balancer is the header read, right to left, skipping the trusted hops: the first address that is
// not one of them is the client (what the device itself wrote to the left of it could be anything).
// An entry that is no address ends the walk at the hop right of it.
std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trusted);

}  // namespace rpc
