/*
 * Checks DeriveListenerPorts. The HTTP port is the number in the port text. The TCP port is the
 * text with "212" appended, kept to its low 16 bits, unless an explicit TCP port is given. The
 * third value is the text with "213" appended, unmasked. Any text that is not a plain decimal in
 * 1..65535 raises a PortError that quotes the text.
 */
#include <gtest/gtest.h>

#include "service/ports.h"

namespace {

using service::DeriveListenerPorts;
using service::PortError;

TEST(PortsTest, ListenerPortsAreDerivedFromThePortText) {
  struct Case {
    const char* text;
    std::uint16_t http, tcp;
    std::int64_t ds;
  };
  // For "1", appending gives 1212 and 1213, both under 65536, so masking leaves them unchanged.
  // For "211", 211212 wraps to 14604.
  const Case cases[] = {
      {"211", 211, 14604, 211213},  // 211212 & 0xFFFF
      {"8080", 8080, 8080212 & 0xFFFF, 8080213},
      {"1", 1, 1212, 1213},
      {"65535", 65535, 65535212 & 0xFFFF, 65535213},
      {"0211", 211, 211212 & 0xFFFF, 211213},  // the text, not the number, gets the suffix
  };
  for (const Case& c : cases) {
    const service::ListenerPorts ports = DeriveListenerPorts(c.text);
    EXPECT_EQ(ports.http, c.http) << c.text;
    EXPECT_EQ(ports.tcp, c.tcp) << c.text;
    EXPECT_EQ(ports.ds, c.ds) << c.text;
  }
}

TEST(PortsTest, AnExplicitTcpPortOverridesTheDerivation) {
  EXPECT_EQ(DeriveListenerPorts("211", 9000).tcp, 9000);
  EXPECT_EQ(DeriveListenerPorts("211", 9000).http, 211);
}

TEST(PortsTest, ATextThatIsNotAPortNumberIsAClearError) {
  for (const char* text : {"", "abc", "21a", " 211", "-1", "0", "65536", "999999", "1e3", "+80"}) {
    try {
      DeriveListenerPorts(text);
      ADD_FAILURE() << text;
    } catch (const PortError& error) {
      EXPECT_NE(std::string(error.what()).find(std::string("'") + text + "'"), std::string::npos);
    }
  }
}

}  // namespace
