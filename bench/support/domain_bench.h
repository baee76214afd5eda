#pragma once
// What the domain benchmarks share: a server with one domain's methods on a fresh stand-in database
// holding the benchmark's fixture, its ERP folder (a temporary folder mapped from C:\ERP), one HTTP
// client keeping one session as a device does, a session module of its own on the same database for
// the work done directly, and random photos.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "files/erp_paths.h"
#include "rpc_client.h"
#include "test_server.h"

namespace bench {

// Registers the domain's methods; the ERP folder is also the home folder of the domains that ask for one.
using Registration =
    std::function<void(rpc::Registry&, const files::FileSettings&, const std::filesystem::path& erpFolder)>;

class DomainServer {
 public:
  // Starts the server, loads the fixture (native SQL) and refreshes the planner's statistics.
  DomainServer(const Registration& registration, const std::string& fixture);
  ~DomainServer();

  const std::filesystem::path& erpFolder() const { return erpFolder_.path(); }
  const files::PathMap& paths() const { return paths_; }
  session::TServerMethods1& module() { return *module_; }

  // A GET of the target, or a POST of the body to the method; the benchmark stops unless the answer
  // is a 200 without a false in it. Returns the answer's size in bytes.
  std::size_t Get(const std::string& target, const char* what);
  std::size_t Post(const std::string& method, const std::string& body, const char* what);

 private:
  std::size_t Check(const rpctest::HttpReply& reply, const char* what);

  testsupport::TempDir erpFolder_;
  files::FileSettings settings_;
  files::PathMap paths_;
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
  std::unique_ptr<session::TServerMethods1> module_;
};

// `size` random bytes that start as a JPEG does.
std::string RandomJpeg(std::mt19937& random, std::size_t size);

// An upload body of class `listType` whose `listField` is empty, padded to `size` bytes by an envelope
// member the reader ignores: what the transport and the dispatch cost for the body alone.
std::string PaddedEmptyList(const std::string& listType, const std::string& listField, std::size_t size);

}  // namespace bench
