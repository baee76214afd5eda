#pragma once
// Listener ports from the configured synchronisation port text: HTTP on the port itself; the TCP
// transport on the integer of the text followed by "212", kept to its low 16 bits (211 -> 211212 ->
// 14604) unless a TCP port is set explicitly; the data-server port is the text followed by "213".
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "service/listeners.h"

namespace service {

class PortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws PortError for a text that is not a decimal port number from 1 to 65535.
ListenerPorts DeriveListenerPorts(std::string_view portText, std::optional<std::uint16_t> tcpPort = std::nullopt);

}  // namespace service
