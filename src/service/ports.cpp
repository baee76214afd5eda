#include "service/ports.h"

#include <string>

namespace service {
namespace {

std::int64_t DecimalWithSuffix(std::string_view digits, std::string_view suffix) {
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  for (char c : suffix) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

ListenerPorts DeriveListenerPorts(std::string_view port_text, std::optional<std::uint16_t> tcp_port) {
  const bool digits_only = !port_text.empty() && port_text.size() <= 5 &&
                           port_text.find_first_not_of("0123456789") == std::string_view::npos;
  const std::int64_t http = digits_only ? DecimalWithSuffix(port_text, "") : 0;
  if (!digits_only || http < 1 || http > 65535)
    throw PortError("'" + std::string(port_text) + "' não é uma porta válida");
  ListenerPorts ports;
  ports.http = static_cast<std::uint16_t>(http);
  ports.tcp = tcp_port ? *tcp_port
                       : static_cast<std::uint16_t>(DecimalWithSuffix(port_text, "212") & 0xFFFF);
  if (ports.tcp == 0)
    throw PortError("a porta TCP derivada de '" + std::string(port_text) +
                    "' é 0: informe PORTA_TCP na seção SERVICO");
  ports.ds = DecimalWithSuffix(port_text, "213");
  return ports;
}

}  // namespace service
