// A server with the utility methods whose operations pages (and counting) are on or off, for
// measuring what counting costs a call: ops_bench_server <http port> on|off
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "log/home_folder.h"
#include "ops/pages.h"
#include "session/methods.h"
#include "utility/utility_methods.h"

int main(int argc, char** argv) {
  // Exits with status 2, before anything is created, unless there are exactly two arguments and
  // the second is "on" or "off".
  if (argc != 3 || (std::string(argv[2]) != "on" && std::string(argv[2]) != "off")) {
    std::fprintf(stderr, "usage: %s <http port> on|off\n", argv[0]);
    return 2;
  }
  // The home folder is named after the port, so an "on" server and an "off" server on different
  // ports keep separate folders; it is removed once the server stops.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / ("ops_bench_" + std::string(argv[1]));
  std::filesystem::create_directories(home);
  synclog::SetHomeFolder(home);
  rpc::Registry registry;
  utility::RegisterUtilityMethods(registry, home);
  rpc::RpcSettings settings;
  settings.bindAddress = "127.0.0.1";
  settings.httpPort = static_cast<std::uint16_t>(std::atoi(argv[1]));
  settings.tcpEnabled = false;
  rpc::RpcServer server(settings, registry, session::MakeModuleFactory({}));
  ops::OpsSettings opsSettings;
  opsSettings.enabled = std::string(argv[2]) == "on";
  server.SetPages(ops::MakePages(server, opsSettings, {"bench", home, {}, {}}));
  server.Start();
  std::printf("listening http=%u ops=%s\n", server.httpPort(), argv[2]);
  std::fflush(stdout);
  boost::asio::io_context waiting;
  boost::asio::signal_set stop(waiting, SIGINT, SIGTERM);
  // The handler does nothing: run() returns once this single pending wait completes on SIGINT or
  // SIGTERM, and only then is the server stopped and the home folder removed.
  stop.async_wait([](const boost::system::error_code&, int) {});
  waiting.run();
  server.Stop();
  std::filesystem::remove_all(home);
  return 0;
}
