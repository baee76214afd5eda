/*
 * Wraps a test server for one domain. The constructor maps C:\ERP onto a temporary folder,
 * registers the domain's methods with those settings, loads the fixture, refreshes statistics, and
 * opens one HTTP client and a session module. Get and Post both pass the reply through Check,
 * which stops the benchmark on a failed answer. Check also stores the session id from the first
 * reply so that later requests reuse it. RandomJpeg and PaddedEmptyList build the payloads the
 * benchmarks send.
 */
#include "support/domain_bench.h"

#include "bench_timing.h"
#include "session/server_methods.h"

namespace bench {

namespace {

files::FileSettings ErpFolderSettings(const std::filesystem::path& folder) {
  files::FileSettings settings;
  settings.folders.push_back({"C:\\ERP", folder});
  return settings;
}

}  // namespace

DomainServer::DomainServer(const Registration& registration, const std::string& fixture)
    : settings_(ErpFolderSettings(erpFolder_.path())), paths_(settings_.folders) {
  rpctest::TestServerOptions options;
  options.registry = [&](rpc::Registry& registry) { registration(registry, settings_, erpFolder_.path()); };
  server_ = std::make_unique<rpctest::TestServer>(options);
  server_->erp().Exec(fixture);
  server_->erp().Analyze();
  client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  module_ = server_->SessionModule();
}

DomainServer::~DomainServer() = default;

std::size_t DomainServer::Get(const std::string& target, const char* what) { return Check(client_->Get(target), what); }

std::size_t DomainServer::Post(const std::string& method, const std::string& body, const char* what) {
  return Check(client_->Request("POST", "/datasnap/rest/TServerMethods1/%22" + method + "%22/", body), what);
}

std::size_t DomainServer::Check(const rpctest::HttpReply& reply, const char* what) {
  // Any false in the body fails the run, e.g. a {"result":[false]} answer.
  bench::Check(reply.status == 200 && reply.body.find("false") == std::string::npos, what);
  if (client_->session.empty()) client_->session = reply.sessionId();
  return reply.body.size();
}

std::string RandomJpeg(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  bytes[0] = '\xFF';
  bytes[1] = '\xD8';
  bytes[2] = '\xFF';
  return bytes;
}

std::string PaddedEmptyList(const std::string& listType, const std::string& listField, std::size_t size) {
  return "{\"type\":\"" + listType + "\",\"id\":1,\"pad\":\"" + std::string(size, 'A') + "\",\"fields\":{\"" +
         listField + "\":[]}}";
}

}  // namespace bench
