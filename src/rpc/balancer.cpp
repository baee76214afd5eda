/*
 * Checks instance tags, turns address texts into the form inet_ntop writes, and picks the client's
 * address from the peer and X-Forwarded-For. ParseAddressList and ClientAddress both go through
 * NormalizedAddress, so a trusted list and the header's entries compare as equal texts however
 * they were written.
 */
#include "rpc/balancer.h"

#include <arpa/inet.h>

#include <algorithm>
#include <stdexcept>

namespace rpc {
namespace {

bool IsTagCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool Trusted(const std::string& address, const std::vector<std::string>& trusted) {
  return std::find(trusted.begin(), trusted.end(), address) != trusted.end();
}

}  // namespace

bool ValidInstanceTag(std::string_view tag) {
  return !tag.empty() && tag.size() <= kMaxInstanceTagLength && std::all_of(tag.begin(), tag.end(), IsTagCharacter);
}

std::optional<std::string> NormalizedAddress(std::string_view text) {
  // No address text reaches INET6_ADDRSTRLEN characters; the copy adds the terminating zero
  // inet_pton needs.
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
  const std::string zeroEnded(text);
  char out[INET6_ADDRSTRLEN];
  unsigned char binary[16];
  if (inet_pton(AF_INET, zeroEnded.c_str(), binary) == 1) return std::string(inet_ntop(AF_INET, binary, out, sizeof out));
  if (inet_pton(AF_INET6, zeroEnded.c_str(), binary) == 1)
    return std::string(inet_ntop(AF_INET6, binary, out, sizeof out));
  return std::nullopt;
}

std::vector<std::string> ParseAddressList(std::string_view list) {
  std::vector<std::string> addresses;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view entry = Trimmed(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (entry.empty()) continue;
    std::optional<std::string> address = NormalizedAddress(entry);
    if (!address) throw std::invalid_argument("\"" + std::string(entry) + "\" não é um endereço IP");
    addresses.push_back(std::move(*address));
  }
  return addresses;
}

std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trusted) {
  // Without a header, or from a peer not in the trusted list, the peer itself is the client.
  if (forwardedFor.empty() || !Trusted(peer, trusted)) return peer;
  std::string client = peer;
  while (!forwardedFor.empty()) {
    const std::size_t comma = forwardedFor.rfind(',');
    const std::string_view entry =
        Trimmed(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    forwardedFor = comma == std::string_view::npos ? std::string_view() : forwardedFor.substr(0, comma);
    std::optional<std::string> address = NormalizedAddress(entry);
    // A bad entry keeps the last address taken, the hop right of it.
    if (!address) break;
    client = std::move(*address);
    if (!Trusted(client, trusted)) break;
  }
  return client;
}

}  // namespace rpc
