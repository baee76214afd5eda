/*
 * Unit tests for ParseSwitches, the service's command-line parser. Each case parses an argument
 * list and checks the resulting flags, home folder or trailing command, or expects UsageError. The
 * cases share no state.
 */
#include <gtest/gtest.h>

#include "service/switches.h"

namespace {

using service::ParseSwitches;
using service::UsageError;

// Switches match with /, - or -- as prefix and in any letter case.
TEST(SwitchesTest, ServiceSwitchesAcceptEveryPrefixAndCase) {
  for (const char* spelling : {"/INSTALL", "-install", "--install", "/Install", "--INSTALL"})
    EXPECT_TRUE(ParseSwitches({spelling}).install) << spelling;
  for (const char* spelling : {"/UNINSTALL", "-uninstall", "--UnInstall"})
    EXPECT_TRUE(ParseSwitches({spelling}).uninstall) << spelling;
  for (const char* spelling : {"/SILENT", "-silent", "--silent"})
    EXPECT_TRUE(ParseSwitches({spelling}).silent) << spelling;
}

TEST(SwitchesTest, HomeHelpAndVersion) {
  const auto switches = ParseSwitches({"--home", "/srv/sync", "/install", "/silent"});
  EXPECT_EQ(switches.home, "/srv/sync");
  EXPECT_TRUE(switches.install && switches.silent);
  EXPECT_EQ(ParseSwitches({"--home=/srv/x"}).home, "/srv/x");
  EXPECT_TRUE(ParseSwitches({"--help"}).help);
  EXPECT_TRUE(ParseSwitches({"--version"}).version);
  EXPECT_FALSE(ParseSwitches({}).install);
}

// A bare "journal" word ends switch parsing, and it and every word after it, including a second
// --home, are kept unparsed as the command. When "journal" is the value of --home, it stays the
// folder and parsing goes on.
TEST(SwitchesTest, TheJournalWordEndsTheSwitchesButNeverAsTheFolderOfHome) {
  const auto command = ParseSwitches({"--home", "/srv/sync", "journal", "show", "--home", "7"});
  EXPECT_EQ(command.home, "/srv/sync");
  EXPECT_EQ(command.command, (std::vector<std::string>{"journal", "show", "--home", "7"}));
  const auto folder = ParseSwitches({"--home", "journal", "/silent"});
  EXPECT_EQ(folder.home, "journal");
  EXPECT_TRUE(folder.silent);
  EXPECT_TRUE(folder.command.empty());
}

// Each case must throw: a misspelt switch, a word with no prefix, --home with no value or an empty
// one, install together with uninstall, and an unknown switch.
TEST(SwitchesTest, UnknownOrIncompleteSwitchesAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--instal"}, {"install"}, {"--home"}, {"--home", ""}, {"/install", "/uninstall"}, {"--port=1"}};
  for (const auto& arguments : cases) EXPECT_THROW(ParseSwitches(arguments), UsageError);
}

}  // namespace
