// A stand-alone RPC server for load tests: the utility methods plus the access lists when they are
// built, listening on the given HTTP and TCP ports until SIGINT/SIGTERM.
//
//   rpc_bench_server <http port> <tcp port> [odbc connection string] [home folder]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "log/home_folder.h"
#include "metrics/counters.h"
#include "rpc/registry.h"
#include "rpc/rpc_server.h"
#include "session/methods.h"
#include "utility/utility_methods.h"
#ifdef RPC_BENCH_WITH_LISTS
#include "lists/access_lists.h"
#endif

// Parses the ports, sets the home folder, blocks the stop signals, registers the methods, then
// serves until a stop signal arrives and prints the connection pool's wait figures.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <http port> <tcp port> [odbc connection string] [home folder]\n", argv[0]);
    return 2;
  }
  const std::string database = argc > 3 ? argv[3] : "";
  // Without a fourth argument the home folder is rpc_bench_home under the system temp directory;
  // it is created if missing before being set as the log home.
  const std::filesystem::path home = argc > 4 ? argv[4] : std::filesystem::temp_directory_path() / "rpc_bench_home";
  std::filesystem::create_directories(home);
  synclog::SetHomeFolder(home);

  // SIGINT and SIGTERM are blocked before the server starts its threads, so every thread inherits
  // the mask and the signals stay pending until sigwait takes them in main, instead of ending the
  // process mid-request.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  rpc::Registry registry;
  utility::RegisterUtilityMethods(registry, home);
#ifdef RPC_BENCH_WITH_LISTS
  lists::RegisterAccessLists(registry);
#endif
  rpc::RpcSettings settings;
  settings.bindAddress = "127.0.0.1";
  settings.httpPort = static_cast<std::uint16_t>(std::atoi(argv[1]));
  settings.tcpPort = static_cast<std::uint16_t>(std::atoi(argv[2]));
  settings.maxSessions = 5000;
  settings.maxSessionsPerAddress = 5000;  // every load session comes from 127.0.0.1
  // Environment variables override the thread counts and the pool size; std::atoi gives 0 for a
  // value that is not a number.
  if (const char* io = std::getenv("RPC_IO_THREADS")) settings.ioThreads = static_cast<unsigned>(std::atoi(io));
  if (const char* connections = std::getenv("MAX_CONEXOES_BANCO"))
    settings.maxDatabaseConnections = static_cast<std::size_t>(std::atoi(connections));
  if (const char* workers = std::getenv("RPC_WORKERS"))
    settings.workerThreads = static_cast<unsigned>(std::atoi(workers));

  session::ModuleEnvironment environment;
  // Every session module gets credentials holding only the command-line connection string, with
  // the first two fields left empty.
  environment.credentials = [database] { return config::ConnectionCredentials{"", "", database}; };
  // Shared like the service's sessions' (MAX_CONEXOES_BANCO, default 40).
  environment.pool = session::MakeConnectionPool(settings);
  rpc::RpcServer server(settings, registry, session::MakeModuleFactory(std::move(environment)));
  server.Start();
  std::printf("listening http=%u tcp=%u\n", server.httpPort(), server.tcpPort());
  std::fflush(stdout);
  int received = 0;
  // Blocks until SIGINT or SIGTERM arrives; which of the two it was is not used.
  sigwait(&signals, &received);
  server.Stop();
  // Read after Stop, so the figures cover the whole run.
  const metrics::PoolFigures pool = metrics::ReadFigures().pool;
  std::printf("pool: waits %llu, waiting %.1f s in all, time-outs %llu\n", static_cast<unsigned long long>(pool.waits),
              static_cast<double>(pool.waitNanos) / 1e9, static_cast<unsigned long long>(pool.timeouts));
  return 0;
}
