#pragma once
// The seam between start-up and the RPC layer. Start-up derives the listener ports from the
// configuration and starts the listeners through this interface inside the database connection step;
// the factory in rpc_listeners.cpp builds the transports.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "config/credentials.h"

namespace service {

struct ListenerPorts {
  std::uint16_t http = 211;   // HTTP service: the configured synchronisation port
  std::uint16_t tcp = 14604;  // TCP transport: derived from the synchronisation port, or set explicitly
  std::int64_t ds = 211213;   // the HTTP service's data-server port: recorded only, nothing listens on it
};

// A listener could not start: the port is taken, refused, or the address cannot be bound. The
// message names the port and the system's reason.
class ListenerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The listeners' settings are malformed: a fault of the configuration file, not of the network or
// the database, and reported as one.
class ListenerConfigurationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The TLS certificate or key named by the configuration is missing or cannot be loaded: the message
// names the file and the reason.
class TlsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Listeners {
 public:
  virtual ~Listeners() = default;
  // Starts listening on the ports (stopping first when already started). Throws ListenerError,
  // ListenerConfigurationError or TlsError; after a failure nothing listens.
  virtual void Start(const ListenerPorts& ports) = 0;
  // Stops listening; harmless when not started.
  virtual void Stop() = 0;
};

// What the RPC layer gets from the process.
struct ServerContext {
  std::filesystem::path home;                       // the home folder (LOG/, Imagem_Mobile/, Relatorio/)
  std::filesystem::path configFile;                 // the configuration file: open with config::IniFile to read
                                                    // a section; enciphered values with config::Crypt("D", ...)
  config::CredentialsStore* credentials = nullptr;  // connection values for each new session
};

// Builds the server's listeners (defined in rpc_listeners.cpp). The context belongs to the process
// and outlives the listeners; start-up fills in configFile before the first Start.
std::unique_ptr<Listeners> MakeRpcListeners(const ServerContext& context);

}  // namespace service
