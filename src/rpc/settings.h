#pragma once
// Settings of the listeners and the session layer, with their defaults.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rpc {

// Network threads by default: two per hardware thread, at least 2 (see RpcSettings::ioThreads).
unsigned DefaultIoThreads();

struct RpcSettings {
  std::string bindAddress = "0.0.0.0";  // all interfaces
  std::uint16_t httpPort = 211;
  bool tcpEnabled = true;
  std::uint16_t tcpPort = 14604;
  // This instance's tag when several run behind one balancer: every session id is then
  // "<tag>.<random>", so that the balancer sends each call of a session to the instance that holds it.
  // Empty: the ids are the random part alone.
  std::string instance;
  // The balancers whose X-Forwarded-For header names the client (the session caps per address and
  // the login lockout then count the device's own address); from any other peer the header is
  // ignored. Each address in the form inet_ntop writes it.
  std::vector<std::string> trustedProxies;
  std::string dsContext = "datasnap";
  std::string restContext = "rest";

  std::size_t maxBodyBytes = 64u << 20;  // photos arrive as Base64
  std::size_t maxHeaderBytes = 16u << 10;
  std::chrono::milliseconds idleConnectionTimeout = std::chrono::seconds(120);
  std::chrono::milliseconds sessionTimeout = std::chrono::minutes(20);
  std::size_t maxSessions = 1000;
  // Sessions of one client address at once (devices behind one NAT share an address).
  std::size_t maxSessionsPerAddress = 250;
  // Database connections the session modules hold at once: well below what an ERP database allows
  // one application, so that the ERP's own users and tools always get theirs.
  std::size_t maxDatabaseConnections = 40;
  // A database connection resting this long in the sessions' pool is closed (and the pool shrinks).
  std::chrono::milliseconds databaseIdleTimeout = std::chrono::seconds(60);
  // How long a call waits in line for a database connection when all are in use, before it is
  // answered 503.
  std::chrono::milliseconds databaseWaitTimeout = std::chrono::seconds(10);
  // Until a TCP connection has authenticated (or, without authentication, sent its first valid
  // request) its frames are small and its time is short: it has no session yet.
  std::size_t preAuthFrameBytes = 16u << 10;
  std::chrono::milliseconds preAuthTimeout = std::chrono::seconds(10);

  // Seconds a database statement may run before it is cancelled and its call fails (a row locked by
  // someone else, a runaway query); 0 = no limit.
  unsigned statementTimeoutSeconds = 300;

  // Each network thread runs its own event loop, and the calls that need no worker run on it. Two per
  // core: while a thread is preempted (by the database or another process on the machine) the
  // connections of its loop wait, and a second loop per core keeps the core answering them.
  unsigned ioThreads = DefaultIoThreads();
  // Threads that run calls. The pool always has kThreadsBesideDatabase more than
  // maxDatabaseConnections, so that while every connection waits on the database (a locked row),
  // calls that need none are still answered.
  unsigned workerThreads = 32;
  static constexpr unsigned kThreadsBesideDatabase = 8;
  unsigned workerPoolSize() const {
    return std::max<unsigned>(workerThreads, static_cast<unsigned>(maxDatabaseConnections) + kThreadsBesideDatabase);
  }
  std::chrono::milliseconds drainTimeout = std::chrono::seconds(30);

  // Basic authentication of every call when a user is set (HTTP header; first TCP frame).
  std::string user;
  std::string password;

  // TLS on the HTTP listener when both paths are set (PEM files).
  std::string tlsCertificateFile;
  std::string tlsKeyFile;

  // Answers at least this large are gzip-compressed when the request accepts gzip.
  std::size_t gzipMinBytes = 1024;

  bool authRequired() const { return !user.empty(); }
  bool tlsEnabled() const { return !tlsCertificateFile.empty() && !tlsKeyFile.empty(); }
};

}  // namespace rpc
