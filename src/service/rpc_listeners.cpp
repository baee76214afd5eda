// The server's listeners: the RPC layer's HTTP and TCP transports with the published methods of
// every module built into this executable.
#include "service/listeners.h"

#include <boost/system/system_error.hpp>

#include <memory>
#include <stdexcept>
#include <string>

#include "config/ini_file.h"
#include "config/settings.h"
#include "lists/access_lists.h"
#include "lists/access_settings.h"
#include "rpc/registry.h"
#include "rpc/rpc_config.h"
#include "rpc/rpc_server.h"
#include "rpc/server_methods.h"
#include "rpc/utility_methods.h"
#include "rpc/log/monthly_log.h"

namespace service {
namespace {

class RpcListeners final : public Listeners {
 public:
  // The context is read at every start: start-up fills in the configuration file later.
  explicit RpcListeners(const ServerContext& context) : context_(context) {}
  ~RpcListeners() override { Stop(); }

  void Start(const ListenerPorts& ports) override {
    Stop();
    rpc::RpcSettings settings;
    config::ProcessSettings process = config::SettingsFromEnvironment();
    lists::AccessListSettings accessLists;
    try {
      if (!context_.config_file.empty()) {
        const config::IniFile file(context_.config_file);
        config::ApplySettingsSection(file, process);
        rpc::ApplyRpcSection(file, settings);
        accessLists = lists::AccessListSettingsFrom(file);
      }
    } catch (const std::exception& error) {
      throw ListenerError(std::string("Configuração dos métodos remotos inválida: ") + error.what());
    }
    RegisterMethodBodies(accessLists);
    if (!settings.authRequired())
      synclog::P_Gera_Log("Métodos remotos sem autenticação: qualquer cliente que alcance as portas pode chamá-los "
                          "(defina USUARIO e SENHA na seção [RPC] para exigir)");
    settings.httpPort = ports.http;
    settings.tcpPort = ports.tcp;

    rpc::ModuleEnvironment environment;
    config::CredentialsStore* store = context_.credentials;
    environment.credentials = [store] {
      return store != nullptr ? *store->Snapshot() : config::ConnectionCredentials{};
    };
    environment.connectOptions.oracle_driver = process.oracle_driver;
    environment.connectOptions.tns_admin = context_.home.string();

    auto server = std::make_unique<rpc::RpcServer>(settings, registry_, [environment] {
      return std::make_unique<rpc::TServerMethods1>(environment);
    });
    try {
      server->start();
    } catch (const boost::system::system_error& error) {
      throw ListenerError("Não foi possível escutar nas portas " + std::to_string(ports.http) + " e " +
                          std::to_string(ports.tcp) + ": " + error.code().message());
    }
    server_ = std::move(server);
  }

  void Stop() override {
    if (!server_) return;
    server_->stop();
    server_.reset();
  }

 private:
  // Every module built into the server registers its method bodies here; the published methods of
  // a module not registered answer that they are not yet available.
  void RegisterMethodBodies(const lists::AccessListSettings& accessLists) {
    registry_ = rpc::Registry();
    rpc::registerUtilityMethods(registry_, context_.home);
    lists::registerAccessLists(registry_, accessLists);
  }

  const ServerContext& context_;
  rpc::Registry registry_;
  std::unique_ptr<rpc::RpcServer> server_;
};

}  // namespace

std::unique_ptr<Listeners> MakeRpcListeners(const ServerContext& context) {
  return std::make_unique<RpcListeners>(context);
}

}  // namespace service
