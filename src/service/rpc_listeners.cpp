// The server's listeners: the RPC layer's HTTP and TCP transports with the published methods of
// every module built into this executable.
#include "service/listeners.h"

#include <boost/system/system_error.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "config/ini_file.h"
#include "config/settings.h"
#include "journal/journal.h"
#include "log/monthly_log.h"
#include "ops/ops_settings.h"
#include "ops/pages.h"
#include "rpc/registry.h"
#include "rpc/rpc_config.h"
#include "rpc/rpc_server.h"
#include "service/connect_options.h"
#include "service/method_bodies.h"
#include "session/methods.h"

#ifndef SYNC_SERVICE_VERSION
#define SYNC_SERVICE_VERSION "0"
#endif

namespace service {
namespace {

// What listens, for the start-up log: addresses, ports, TLS and authentication (never the credentials).
std::string ListeningLine(const rpc::RpcSettings& settings) {
  const bool tls = settings.tlsEnabled();
  std::string line = "Escutando em " + settings.bindAddress + ": " + (tls ? "HTTPS" : "HTTP") + " na porta " +
                     std::to_string(settings.httpPort);
  if (settings.tcpEnabled)
    line += ", TCP " + std::string(tls ? "com TLS" : "sem TLS") + " na porta " + std::to_string(settings.tcpPort);
  line += settings.authRequired() ? "; autenticação exigida" : "; autenticação não exigida";
  return line;
}

class RpcListeners final : public Listeners {
 public:
  // The context is read at every start: start-up fills in the configuration file later.
  explicit RpcListeners(const ServerContext& context) : context_(context) {}
  ~RpcListeners() override { Stop(); }

  void Start(const ListenerPorts& ports) override {
    Stop();
    rpc::RpcSettings settings;
    ops::OpsSettings opsSettings;
    journal::JournalSettings journalSettings;
    config::ProcessSettings process = config::SettingsFromEnvironment();
    registry_ = rpc::Registry();
    try {
      std::optional<config::IniFile> file;
      if (!context_.configFile.empty()) {
        file.emplace(context_.configFile);
        config::ApplySettingsSection(*file, process);
        rpc::ApplyRpcSection(*file, settings);
        ops::ApplyOpsSection(*file, opsSettings);
        journal::ApplyJournalSection(*file, journalSettings);
      }
      RegisterMethodBodies(registry_, context_.home, file ? &*file : nullptr);
    } catch (const std::exception& error) {
      throw ListenerConfigurationError(std::string("Configuração dos métodos remotos inválida: ") + error.what());
    }
    // On standard error (the journal under systemd), not in the monthly log, whose start-up lines
    // the administrator's tools read as they are.
    if (const std::string missing = MethodsWithoutBodyLine(registry_); !missing.empty())
      std::fprintf(stderr, "%s\n", missing.c_str());
    if (!settings.authRequired())
      synclog::P_Gera_Log(
          "Métodos remotos sem autenticação: qualquer cliente que alcance as portas pode chamá-los "
          "(defina USUARIO e SENHA na seção [RPC] para exigir)");
    settings.httpPort = ports.http;
    settings.tcpPort = ports.tcp;
    if (settings.tlsEnabled()) {
      settings.tlsCertificateFile = TlsFile("CERTIFICADO_TLS", settings.tlsCertificateFile);
      settings.tlsKeyFile = TlsFile("CHAVE_TLS", settings.tlsKeyFile);
    }

    session::ModuleEnvironment environment;
    config::CredentialsStore* store = context_.credentials;
    environment.credentials = [store] {
      return store != nullptr ? *store->Snapshot() : config::ConnectionCredentials{};
    };
    environment.connectOptions = ConnectOptionsFor(process, context_.home);
    environment.connectOptions.statementTimeoutSeconds = settings.statementTimeoutSeconds;
    // The start-up's own connection counts against the setting too.
    environment.pool = session::MakeConnectionPool(settings, 1);

    // The upload frame writes every upload method's calls to it (docs/journal.md).
    journal::SetProcessJournal(journalSettings.enabled ? journal::Journal::ForServer(context_.home, journalSettings)
                                                       : nullptr);

    auto server = std::make_unique<rpc::RpcServer>(settings, registry_, session::MakeModuleFactory(environment));
    // The probe connects with the sessions' credentials but outside their pool.
    server->SetPages(ops::MakePages(*server, opsSettings,
                                    ops::PagesEnvironment{SYNC_SERVICE_VERSION, context_.home, environment.credentials,
                                                          environment.connectOptions}));
    try {
      server->Start();
    } catch (const rpc::TlsError& error) {
      throw TlsError(std::string("Erro de TLS: ") + error.what());
    } catch (const boost::system::system_error& error) {
      throw ListenerError("Não foi possível escutar nas portas " + std::to_string(ports.http) + " e " +
                          std::to_string(ports.tcp) + ": " + error.code().message());
    }
    server_ = std::move(server);
    synclog::P_Gera_Log(ListeningLine(settings));
  }

  void Stop() override {
    if (!server_) return;
    server_->Stop();
    server_.reset();
    journal::SetProcessJournal(nullptr);
  }

 private:
  // A TLS file of the configuration, relative paths taken from the home folder; it must exist.
  std::string TlsFile(std::string_view key, const std::string& configured) const {
    const std::filesystem::path file = std::filesystem::path(configured).is_absolute()
                                           ? std::filesystem::path(configured)
                                           : context_.home / configured;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
      throw TlsError("Erro de TLS: " + std::string(key) + " " + file.string() + ": arquivo não encontrado");
    return file.string();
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
