#include "service/service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>

#include "config/credentials.h"
#include "config/ini_file.h"
#include "config/settings.h"
#include "files/erp_paths.h"
#include "log/home_folder.h"
#include "log/monthly_log.h"
#include "service/data_module.h"
#include "service/journal_commands.h"
#include "service/listeners.h"
#include "service/switches.h"
#include "service/systemd_unit.h"

#ifndef SYNC_SERVICE_VERSION
#define SYNC_SERVICE_VERSION "0"
#endif

namespace service {
namespace {

int stop_pipe[2] = {-1, -1};

void OnStopSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(stop_pipe[1], &byte, 1);
  errno = saved;
}

// Serves until SIGTERM or SIGINT arrives. Until then (during start-up) both keep their default
// action, so an operator can interrupt a prompt.
void WaitForStop() {
  const bool piped = ::pipe2(stop_pipe, O_CLOEXEC) == 0;
  struct sigaction action {};
  action.sa_handler = piped ? OnStopSignal : SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  synclog::P_Gera_Log("Serviço SyncService_Calvet em execução");
  if (!piped) {
    ::pause();
    return;
  }
  char byte;
  while (::read(stop_pipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  synclog::P_Gera_Log("Serviço SyncService_Calvet finalizado");
}

// A start-up failure on standard error (the journal under systemd), in one line.
void ReportFailure(const std::string& reason) {
  std::string line = "sync_service: ";
  for (char c : reason) line.push_back(c == '\r' || c == '\n' ? ' ' : c);
  std::cerr << line << "\n" << std::flush;
}

// The ERP's folders the configuration maps, which the installed unit must leave writable.
std::vector<std::filesystem::path> MappedFolders(const std::filesystem::path& configFile) {
  std::vector<std::filesystem::path> folders;
  if (configFile.empty()) return folders;
  for (const files::FolderMapping& mapping : files::FileSettingsFrom(config::IniFile(configFile)).folders)
    folders.push_back(mapping.local);
  return folders;
}

int RunStep(const Switches& switches, const config::ProcessSettings& settings, const ServerContext& context) {
  const std::filesystem::path& home = context.home;
  if (!switches.install && !switches.uninstall) {
    WaitForStop();
    return 0;
  }
  try {
    std::filesystem::path unit;
    if (switches.install) {
      const std::string user = settings.serviceUser.empty() ? DefaultServiceUser(home) : settings.serviceUser;
      unit = InstallUnit(settings.unitFolder, {std::filesystem::read_symlink("/proc/self/exe"), home,
                                               settings.systemFolder, user, MappedFolders(context.configFile)});
      synclog::P_Gera_Log("Serviço instalado: " + unit.string());
      if (!switches.silent) std::cout << "Serviço SyncService_Calvet instalado: " << unit << "\n";
    } else {
      unit = UninstallUnit(settings.unitFolder);
      synclog::P_Gera_Log("Serviço removido: " + unit.string());
      if (!switches.silent) std::cout << "Serviço SyncService_Calvet removido: " << unit << "\n";
    }
  } catch (const std::exception& error) {
    synclog::P_Gera_Log(std::string("Erro ao instalar ou remover o serviço: ") + error.what());
    ReportFailure(error.what());
    return kExitInstallFailed;
  }
  return 0;
}

// The home folder of --home, or the executable's; reported and nullopt when it is no folder.
std::optional<std::filesystem::path> HomeFolder(const Switches& switches) {
  std::error_code error;
  const std::filesystem::path home =
      switches.home ? std::filesystem::absolute(*switches.home, error) : synclog::ExecutableFolder();
  if (error || !std::filesystem::is_directory(home, error)) {
    ReportFailure("pasta do servidor inexistente: " + home.string());
    return std::nullopt;
  }
  return home;
}

int RunJournal(const Switches& switches) {
  if (switches.install || switches.uninstall || switches.version) {
    std::cerr << "journal não se combina com --install, --uninstall ou --version\n" << JournalUsageText();
    return kExitUsage;
  }
  if (switches.help) {
    std::cout << JournalUsageText();
    return 0;
  }
  const std::optional<std::filesystem::path> home = HomeFolder(switches);
  if (!home) return static_cast<int>(StartupResult::kNoConfigFile);
  return RunJournalCommand(*home, {switches.command.begin() + 1, switches.command.end()}, std::cout, std::cerr);
}

}  // namespace

int RunService(const std::vector<std::string>& arguments) {
  Switches switches;
  try {
    switches = ParseSwitches(arguments);
  } catch (const UsageError& error) {
    std::cerr << error.what() << "\n" << UsageText();
    return kExitUsage;
  }
  // The administrator's journal commands: "journal" and what follows it, after the switches.
  if (!switches.command.empty()) return RunJournal(switches);
  if (switches.help) {
    std::cout << UsageText();
    return 0;
  }
  if (switches.version) {
    std::cout << "sync_service " << SYNC_SERVICE_VERSION << "\n";
    return 0;
  }
  ::signal(SIGPIPE, SIG_IGN);

  // 1. The service application: its home folder and settings.
  const std::optional<std::filesystem::path> homeFolder = HomeFolder(switches);
  if (!homeFolder) return static_cast<int>(StartupResult::kNoConfigFile);
  const std::filesystem::path& home = *homeFolder;
  synclog::SetHomeFolder(home);
  config::ProcessSettings settings = config::SettingsFromEnvironment();

  // 2. The service object is this process, named SyncService_Calvet. 3. The server container:
  // listeners are built, nothing listens yet.
  ServerContext context{home, {}, &config::ProcessCredentials()};
  const std::unique_ptr<Listeners> listeners = MakeRpcListeners(context);

  // 4. The data module: its creation reads the configuration and connects.
  const std::unique_ptr<OperatorPrompt> prompt = switches.silent ? MakeSilentOperator() : MakeTerminalOperator();
  const std::unique_ptr<MainConnection> connection = MakeDatabaseConnection(settings, home);
  DataModule dataModule(home, settings, context, *listeners, *connection, *prompt, config::ProcessCredentials());
  const StartupResult started = dataModule.ControlaCreate();
  if (started != StartupResult::kServing) {
    ReportFailure(dataModule.failure());
    listeners->Stop();
    return static_cast<int>(started);
  }

  // 5. The run step.
  const int result = RunStep(switches, settings, context);
  listeners->Stop();
  connection->Disconnect();
  return result;
}

}  // namespace service
