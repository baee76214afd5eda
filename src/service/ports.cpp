/*
 * Turns the configured synchronisation port text into the listener ports, first checking that it
 * is a decimal port.
 */
#include "service/ports.h"

#include <string>

namespace service {
namespace {

std::int64_t DecimalWithSuffix(std::string_view digits, std::string_view suffix) {
  std::int64_t value = 0;
  // Appends the suffix's digits after the text's: "211" with "212" gives 211212. The caller
  // validates the text first, so only digits arrive here.
  for (char c : digits) value = value * 10 + (c - '0');
  for (char c : suffix) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

ListenerPorts DeriveListenerPorts(std::string_view portText, std::optional<std::uint16_t> tcpPort) {
  const bool digitsOnly =
      !portText.empty() && portText.size() <= 5 && portText.find_first_not_of("0123456789") == std::string_view::npos;
  const std::int64_t http = digitsOnly ? DecimalWithSuffix(portText, "") : 0;
  if (!digitsOnly || http < 1 || http > 65535)
    throw PortError("'" + std::string(portText) + "' não é uma porta válida");
  ListenerPorts ports;
  ports.http = static_cast<std::uint16_t>(http);
  // Five digits plus three fit easily in int64, and the mask keeps the low 16 bits, so 211212
  // becomes 14604.
  ports.tcp = tcpPort ? *tcpPort : static_cast<std::uint16_t>(DecimalWithSuffix(portText, "212") & 0xFFFF);
  if (ports.tcp == 0)
    throw PortError("a porta TCP derivada de '" + std::string(portText) + "' é 0: informe PORTA_TCP na seção SERVICO");
  ports.ds = DecimalWithSuffix(portText, "213");
  return ports;
}

}  // namespace service
