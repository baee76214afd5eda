// The real sync_service executable against the stand-in ERP, with a temporary home folder,
// configuration file and systemd unit folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "config/crypt.h"
#include "config/ini_file.h"
#include "config/korvy.h"
#include "port_probe.h"
#include "service_runner.h"
#include "tests/support/erp_database.h"

namespace {

using porttest::Accepts;
using porttest::PortFree;
using servicetest::ServiceRun;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// A port text whose HTTP port and derived TCP port are both free now.
std::string FreePortText() {
  // Draws ports from 20000 to 60000 until the HTTP port and its TCP port are both free and the TCP
  // port is above 1024. The TCP port is the number times 1000 plus 212, masked to 16 bits, the
  // same as appending "212" to the text. For example, 20000 gives 20000212 & 0xFFFF = 11732.
  std::mt19937 random{std::random_device{}()};
  for (;;) {
    const int port = std::uniform_int_distribution<int>(20000, 60000)(random);
    const auto tcpPort = static_cast<std::uint16_t>((port * 1000LL + 212) & 0xFFFF);
    if (tcpPort > 1024 && PortFree(static_cast<std::uint16_t>(port)) && PortFree(tcpPort)) return std::to_string(port);
  }
}

std::uint16_t DerivedTcp(const std::string& text) {
  // This is the service's derivation for a port text. For example, "8080" gives 8080212 & 0xFFFF =
  // 19284. stoll reads the number, so a leading zero makes no difference.
  return static_cast<std::uint16_t>((std::stoll(text) * 1000 + 212) & 0xFFFF);
}

// The texts of the log lines, without their timestamps, in file order.
std::vector<std::string> LogLines(const std::filesystem::path& home) {
  std::vector<std::string> lines;
  // A home folder without a LOG folder, as when the service has written nothing yet, gives no
  // lines.
  if (!std::filesystem::exists(home / "LOG")) return lines;
  // Every file in LOG is read, and its lines are appended after those of the files read before it.
  for (const auto& entry : std::filesystem::directory_iterator(home / "LOG")) {
    const std::string text = ReadFile(entry.path());
    std::size_t start = 0;
    while (start < text.size()) {
      // Lines end in CRLF. When the last line has none, end becomes the text's size and that line
      // is still taken.
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      // Only the first " - " is cut, which drops the timestamp. A message that itself contains " -
      // " keeps that part, and a line without the separator is kept whole.
      const std::size_t separator = line.find(" - ");
      lines.push_back(separator == std::string::npos ? line : line.substr(separator + 3));
      // This skips the two CRLF bytes. After the last line, start goes past the size and the loop
      // stops.
      start = end + 2;
    }
  }
  return lines;
}

// Only whole lines match, so a line that merely starts with the text does not count.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The service counts as serving once the running line is logged, which the start-up sequence below
// puts after the connection succeeds.
bool Serving(const std::filesystem::path& home) {
  return HasLine(LogLines(home), "Serviço SyncService_Calvet em execução");
}

int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  int count = 0;
  // rfind at position 0 tests only for the prefix at the line's start. Each match adds 1 through
  // the bool-to-int conversion.
  for (const auto& line : lines) count += line.rfind(prefix, 0) == 0;
  return count;
}

// Polls until the condition holds or the process ends.
template <typename Condition>
bool WaitFor(ServiceRun& run, Condition condition) {
  // The deadline is fixed once at the call, kPatience from now.
  const auto deadline = std::chrono::steady_clock::now() + servicetest::kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    // Once the process has ended the log cannot change, so one last check decides instead of
    // waiting out the deadline.
    if (!run.Running()) return condition();
    run.TerminalOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class ServiceEndToEnd : public ::testing::Test {
 protected:
  // The stand-in database as a connection string without credentials: user and password come from
  // the configuration file.
  std::string Database() const {
    // The connection string carries no Uid or Pwd, so the credentials the service uses come only
    // from USUARIO and PASS in the file.
    const auto& s = erp_.settings();
    return "Driver={PostgreSQL Unicode};Server=" + s.host + ";Port=" + s.port + ";Database=" + erp_.name() + ";";
  }
  const std::string& User() const { return erp_.settings().user; }
  const std::string& Password() const { return erp_.settings().password; }

  // The configuration file has this name. The service searches the home folder first, then the
  // system folder.
  std::filesystem::path ConfigFile() const { return home_ / "Korvylk32.dll"; }

  void WritePlainConfig(const std::string& password, const std::string& portLine) {
    // Writes a plain-text file with CRLF line ends: [CONEXAO] with the user, the given password
    // and the connection string, then [SINCRONISMO] followed by portLine. Tests also use portLine
    // to append whole extra sections.
    WriteFile(ConfigFile(), "[CONEXAO]\r\nUSUARIO=" + User() + "\r\nPASS=" + password + "\r\nSERVER=" + Database() +
                                "\r\n[SINCRONISMO]\r\n" + portLine);
  }

  std::map<std::string, std::string> Environment() const {
    // These variables point the service's unit folder and system folder at this test's temporary
    // folders instead of the machine's.
    return {{"SYNC_UNIT_FOLDER", units_.path().string()}, {"SYNC_SYSTEM_FOLDER", system_.path().string()}};
  }
  std::vector<std::string> Arguments(std::vector<std::string> more = {}) const {
    // --home and its path always come first, ahead of any extra arguments such as /INSTALL.
    more.insert(more.begin(), {"--home", home_.path().string()});
    return more;
  }

  testsupport::ErpDatabase erp_;
  TempDir home_, units_, system_;
};

TEST_F(ServiceEndToEnd, FirstStartEnciphersThePlainFileConnectsAndServesUntilSigterm) {
  const std::string port = FreePortText();
  WritePlainConfig(Password(), "PORTA_SINCRONISMO=" + port + "\r\n");
  ServiceRun run(Arguments(), Environment(), false);
  // WaitFor stops early when the process exits, so a failed start-up fails here instead of after
  // the full patience.
  ASSERT_TRUE(WaitFor(run, [&] { return Serving(home_.path()); }));
  EXPECT_TRUE(Accepts(static_cast<std::uint16_t>(std::stoi(port))));
  EXPECT_TRUE(Accepts(DerivedTcp(port)));

  // The whole log, in order. It pins the start-up sequence: the listening line comes before
  // "Conexão realizada com sucesso", and the running line comes last.
  const std::vector<std::string> expected = {
      "Caminho Korvylk: " + ConfigFile().string(),
      "ControlaCreate",
      "Iniciando aplicação",
      "Porta sincronismo: " + port,
      "Capturando dados de conexão da aplicação",
      "Realizando conexão",
      "Métodos remotos sem autenticação: qualquer cliente que alcance as portas pode chamá-los "
      "(defina USUARIO e SENHA na seção [RPC] para exigir)",
      "Escutando em 0.0.0.0: HTTP na porta " + port + ", TCP sem TLS na porta " + std::to_string(DerivedTcp(port)) +
          "; autenticação não exigida",
      "Executável - Windows 64",
      "Caminho executável: " + home_.path().string() + "/",
      "Conexão realizada com sucesso",
      "Serviço SyncService_Calvet em execução"};
  EXPECT_EQ(LogLines(home_.path()), expected);

  // After the first start the plain [CONEXAO] section is gone. The file has two sections, the
  // second named by 16 characters, holding three keys of 16, 10 and 14 characters. Their values
  // read back through LoadEnciphered as the original user, password and connection string.
  const config::IniFile file(ConfigFile());
  EXPECT_FALSE(file.SectionExists("CONEXAO"));
  const auto sections = file.ReadSections();
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[1].size(), 16u);
  const auto keys = file.ReadSection(sections[1]);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].size(), 16u);
  EXPECT_EQ(keys[1].size(), 10u);
  EXPECT_EQ(keys[2].size(), 14u);
  EXPECT_EQ(config::LoadEnciphered(file, "USUARIO"), User());
  EXPECT_EQ(config::LoadEnciphered(file, "PASS"), Password());
  EXPECT_EQ(config::LoadEnciphered(file, "SERVER"), Database());
  // The plain password followed by a CR must not remain anywhere in the file.
  EXPECT_EQ(ReadFile(ConfigFile()).find(Password() + "\r"), std::string::npos);

  // SIGTERM must end the service with code 0 and release the HTTP port.
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_FALSE(Accepts(static_cast<std::uint16_t>(std::stoi(port))));
}

TEST_F(ServiceEndToEnd, AMissingPortIsRepairedTo211AndServedThere) {
  // The [SINCRONISMO] section is left empty, and stray [CONEXAO_SYNC] and [SERVICO] sections
  // follow it. The service must log an empty port followed by "Erro ao ler a porta", write 211
  // back and drop CONEXAO_SYNC.
  WritePlainConfig(Password(),
                   "\r\n[CONEXAO_SYNC]\r\nIP=10.0.0.1\r\n[SERVICO]\r\nPORTA_TCP=" + FreePortText() + "\r\n");
  // Which branch runs below depends on whether 211 could be bound just before start-up.
  const bool port211Free = PortFree(211);
  ServiceRun run(Arguments(), Environment(), false);
  // Either outcome ends the wait: serving on 211, or the first connection error.
  ASSERT_TRUE(WaitFor(run, [&] {
    const auto lines = LogLines(home_.path());
    return Serving(home_.path()) || CountStartingWith(lines, "Erro ao conectar: ") > 0;
  }));
  const auto lines = LogLines(home_.path());
  const auto emptyPort = std::find(lines.begin(), lines.end(), "Porta sincronismo: ");
  ASSERT_NE(emptyPort, lines.end());
  ASSERT_NE(emptyPort + 1, lines.end());
  EXPECT_EQ(*(emptyPort + 1), "Erro ao ler a porta");
  const config::IniFile file(ConfigFile());
  EXPECT_EQ(file.ReadString("SINCRONISMO", "PORTA_SINCRONISMO", ""), "211");
  EXPECT_FALSE(file.SectionExists("CONEXAO_SYNC"));
  if (port211Free) {
    // Port 211 was free: the HTTP listener is on it.
    EXPECT_TRUE(HasLine(lines, "Conexão realizada com sucesso"));
    EXPECT_TRUE(Accepts(211));
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0);
  } else {
    // Something else holds 211: the failure names it and, with no operator, start-up ends.
    EXPECT_EQ(run.Wait(), 1);
    ASSERT_EQ(CountStartingWith(lines, "Erro ao conectar: Não foi possível escutar"), 1);
    const auto error = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.rfind("Erro ao conectar: ", 0) == 0; });
    EXPECT_NE(error->find("211"), std::string::npos) << *error;
  }
}

// The terminal is attached (true), so after the first connection attempt fails the service asks on
// it whether to reconnect.
TEST_F(ServiceEndToEnd, BadPasswordThenYesWithGoodCredentialsInTheDialogRewritesTheFile) {
  const std::string port = FreePortText();
  WritePlainConfig("senha-errada", "PORTA_SINCRONISMO=" + port + "\r\n");
  ServiceRun run(Arguments(), Environment(), true);
  run.ReadUntil("== Assistente ==");
  run.ReadUntil("Deseja reconectar?");
  run.ReadUntil("[S/N]: ");

  // The question appears after the first attempt failed and the listeners came up.
  const config::IniFile before(ConfigFile());
  // The stored values are saved before answering, so the test can show that the rewrite keeps the
  // section and key names but changes the second value.
  const std::string section = before.ReadSections()[1];
  const auto keys = before.ReadSection(section);
  std::vector<std::string> oldValues;
  for (const auto& key : keys) oldValues.push_back(before.ReadString(section, key, ""));
  // The HTTP listener already accepts while the question is waiting.
  EXPECT_TRUE(Accepts(static_cast<std::uint16_t>(std::stoi(port))));

  // Answering S opens the database dialog. Enter keeps the user shown in brackets, the good
  // password is typed, and Enter keeps the database.
  run.Type("S\n");
  run.ReadUntil("== Assistente de Banco de Dados ==");
  run.ReadUntil("User_Name [" + User() + "]: ");
  run.Type("\n");
  run.ReadUntil("Password: ");
  run.Type(Password() + "\n");
  run.ReadUntil("Database [");
  run.Type("\n");

  ASSERT_TRUE(WaitFor(run, [&] { return Serving(home_.path()); }));
  const config::IniFile after(ConfigFile());
  EXPECT_EQ(after.ReadSections(), before.ReadSections());
  EXPECT_EQ(after.ReadSection(section), keys);  // same key names
  EXPECT_NE(after.ReadString(section, keys[1], ""), oldValues[1]);
  EXPECT_EQ(config::LoadEnciphered(after, "PASS"), Password());
  EXPECT_EQ(config::LoadEnciphered(after, "USUARIO"), User());
  EXPECT_EQ(config::LoadEnciphered(after, "SERVER"), Database());

  const auto lines = LogLines(home_.path());
  // Only the first, failed attempt logs a connection error. The retry from the dialog succeeds
  // without adding one.
  EXPECT_EQ(CountStartingWith(lines, "Erro ao conectar: "), 1);
  EXPECT_TRUE(run.Running());
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(), 0);

  // The password was neither echoed nor logged.
  EXPECT_EQ(run.TerminalOutput().find("Password: " + Password()), std::string::npos);
  for (const auto& line : LogLines(home_.path())) EXPECT_EQ(line.find("senha-errada"), std::string::npos) << line;
}

TEST_F(ServiceEndToEnd, BadPasswordThenNoEndsStartUpWithOneErrorLine) {
  WritePlainConfig("senha-errada", "PORTA_SINCRONISMO=" + FreePortText() + "\r\n");
  ServiceRun run(Arguments(), Environment(), true);
  run.ReadUntil("Erro: ");
  run.ReadUntil("Deseja reconectar?");
  run.ReadUntil("[S/N]: ");
  // Answering N ends start-up with code 1, after exactly one connection error and no success line.
  run.Type("N\n");
  EXPECT_EQ(run.Wait(), 1);
  const auto lines = LogLines(home_.path());
  EXPECT_EQ(CountStartingWith(lines, "Erro ao conectar: "), 1);
  EXPECT_FALSE(HasLine(lines, "Conexão realizada com sucesso"));
}

TEST_F(ServiceEndToEnd, WithoutATerminalTheAnswerIsNo) {
  WritePlainConfig("senha-errada", "PORTA_SINCRONISMO=" + FreePortText() + "\r\n");
  // With no terminal attached, the same bad password ends start-up with code 1 and no question is
  // asked.
  ServiceRun run(Arguments(), Environment(), false);
  EXPECT_EQ(run.Wait(), 1);
  EXPECT_EQ(CountStartingWith(LogLines(home_.path()), "Erro ao conectar: "), 1);
}

TEST_F(ServiceEndToEnd, InstallRunsTheWholeStartUpThenWritesTheUnitAndUninstallRemovesIt) {
  // The ERP's mapped folders are left writable by the unit's sandbox.
  WritePlainConfig(Password(), "PORTA_SINCRONISMO=" + FreePortText() + "\r\n[PASTAS_ERP]\r\nC:\\ERP=/mnt/erp\r\n");
  // Options are accepted in slash and upper-case form here, with double dashes and lower case for
  // uninstall, and with a single dash in a later test.
  ServiceRun install(Arguments({"/INSTALL", "/SILENT"}), Environment(), true);
  EXPECT_EQ(install.Wait(), 0);
  const auto unit = units_ / "SyncService_Calvet.service";
  ASSERT_TRUE(std::filesystem::exists(unit));
  const std::string text = ReadFile(unit);
  EXPECT_NE(text.find("\nDescription=SYNC - VIMO Mobile - Calvet\n"), std::string::npos);
  EXPECT_NE(text.find("SYNC Mobile Calvet"), std::string::npos);
  EXPECT_NE(text.find(" --home \"" + home_.path().string() + "\""), std::string::npos);
  EXPECT_NE(text.find("Environment=\"SYNC_SYSTEM_FOLDER=" + system_.path().string() + "\""), std::string::npos);
  EXPECT_NE(text.find("\nReadWritePaths=\"" + home_.path().string() + "\"\nReadWritePaths=\"-/mnt/erp\"\n"),
            std::string::npos)
      << text;
  // Enabling the unit is checked as a symlink under multi-user.target.wants in the unit folder.
  EXPECT_TRUE(std::filesystem::is_symlink(units_ / "multi-user.target.wants" / "SyncService_Calvet.service"));
  const auto lines = LogLines(home_.path());
  // Install runs start-up through the connection but never logs the running line. The line right
  // after the connection names the unit file written.
  const auto connected = std::find(lines.begin(), lines.end(), "Conexão realizada com sucesso");
  EXPECT_FALSE(HasLine(lines, "Serviço SyncService_Calvet em execução"));
  ASSERT_NE(connected, lines.end());
  EXPECT_EQ(*(connected + 1), "Serviço instalado: " + unit.string());
  // Silent: no prompt and no closing message.
  EXPECT_EQ(install.TerminalOutput().find("[S/N]"), std::string::npos);
  EXPECT_EQ(install.TerminalOutput().find("instalado"), std::string::npos);

  // Uninstall also connects first, so the log now holds two success lines, one for each run.
  ServiceRun uninstall(Arguments({"--uninstall", "--silent"}), Environment(), false);
  EXPECT_EQ(uninstall.Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(unit));
  EXPECT_EQ(CountStartingWith(LogLines(home_.path()), "Conexão realizada com sucesso"), 2);
}

TEST_F(ServiceEndToEnd, InstallIsNotDoneWhenStartUpCannotConnect) {
  WritePlainConfig("senha-errada", "PORTA_SINCRONISMO=" + FreePortText() + "\r\n");
  // With a bad password and no terminal, install exits with code 1 before writing any unit.
  ServiceRun install(Arguments({"-install"}), Environment(), false);
  EXPECT_EQ(install.Wait(), 1);
  EXPECT_FALSE(std::filesystem::exists(units_ / "SyncService_Calvet.service"));
}

TEST_F(ServiceEndToEnd, TheFileInTheSystemFolderIsUsedWhenTheHomeFolderHasNone) {
  const std::string port = FreePortText();
  // The home folder has no configuration file, so the one in the system folder is used. Its path
  // is logged as the first line, it is enciphered in place, and SIGINT ends the service with code
  // 0 like SIGTERM.
  WriteFile(system_ / "Korvylk32.dll", "[CONEXAO]\r\nUSUARIO=" + User() + "\r\nPASS=" + Password() + "\r\nSERVER=" +
                                           Database() + "\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=" + port + "\r\n");
  ServiceRun run(Arguments(), Environment(), false);
  ASSERT_TRUE(WaitFor(run, [&] { return Serving(home_.path()); }));
  EXPECT_EQ(LogLines(home_.path())[0], "Caminho Korvylk: " + (system_ / "Korvylk32.dll").string());
  EXPECT_FALSE(config::IniFile(system_ / "Korvylk32.dll").SectionExists("CONEXAO"));
  run.Signal(SIGINT);
  EXPECT_EQ(run.Wait(), 0);
}

// Start-up failures that need no database.
TEST(ServiceStartUp, NoConfigurationFileIsAClearLogLineAndExitCode2) {
  TempDir home, system;
  // With no configuration file in either folder, the exit code is 2 and the log has exactly three
  // lines. The path line is empty, and the last line names both folders searched.
  ServiceRun run({"--home", home.path().string()}, {{"SYNC_SYSTEM_FOLDER", system.path().string()}}, false);
  EXPECT_EQ(run.Wait(), 2);
  const auto lines = LogLines(home.path());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Caminho Korvylk: ");
  EXPECT_EQ(lines[1], "ControlaCreate");
  EXPECT_EQ(lines[2], "Arquivo de configuração Korvylk32.dll não encontrado em " + home.path().string() + " nem em " +
                          system.path().string());
}

TEST(ServiceStartUp, AMalformedOrUnencipheredStoredValueStopsStartUpWithExitCode3) {
  // reachesConnection tells whether the case logs "Realizando conexão" before failing. The first
  // case enciphers the section and key names with Crypt but stores XYZ as the value, and it fails
  // before the connection step.
  const struct {
    std::string file;
    bool reachesConnection;
  } cases[] = {
      {"[" + config::Crypt("C", "CONEXAO") + "]\r\n" + config::Crypt("C", "USUARIO") + "=XYZ\r\n", false},
      // A malformed setting of the listeners: a configuration fault, not a failed connection.
      {"[CONEXAO]\r\nUSUARIO=erp\r\nPASS=erp\r\nSERVER=erp\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=" + FreePortText() +
           "\r\n[RPC]\r\nMAX_SESSOES=muitas\r\n",
       true},
  };
  for (const auto& c : cases) {
    TempDir home, system;
    WriteFile(home / "Korvylk32.dll", c.file);
    ServiceRun run({"--home", home.path().string()}, {{"SYNC_SYSTEM_FOLDER", system.path().string()}}, false);
    // In both cases the exit code is 3, the last log line starts with the read error naming the
    // file's full path, and no connection error is logged.
    EXPECT_EQ(run.Wait(), 3) << c.file;
    const auto lines = LogLines(home.path());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Erro ao ler a configuração " + (home / "Korvylk32.dll").string(), 0), 0u)
        << lines.back();
    EXPECT_EQ(HasLine(lines, "Realizando conexão"), c.reachesConnection);
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.rfind("Erro ao conectar", 0) == 0; }));
  }
}

// Each start-up failure: its exit code, and its reason in one line on standard error (the journal
// under systemd) as in the log. None needs a database: the one that fails to connect names a port
// where nothing listens.
TEST(ServiceStartUp, EachFailureEndsWithItsCodeAndItsReasonInOneLineOnStandardError) {
  const std::string port = FreePortText();
  const std::string connection =
      "[CONEXAO]\r\nUSUARIO=erp\r\nPASS=erp\r\nSERVER=Driver={PostgreSQL Unicode};"
      "Server=127.0.0.1;Port=1;Database=erp;\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=" +
      port + "\r\n";
  const struct {
    std::string file;  // empty: no configuration file
    int code;
    std::string reason;  // how the line starts; <home> stands for the home folder
  } cases[] = {
      {"", 2, "Arquivo de configuração Korvylk32.dll não encontrado em <home>"},
      {connection + "[RPC]\r\nMAX_SESSOES=muitas\r\n", 3, "Erro ao ler a configuração <home>/Korvylk32.dll: "},
      {connection, 1, "Erro ao conectar: "},
      // Relative TLS paths are taken from the home folder.
      {connection + "[RPC]\r\nCERTIFICADO_TLS=cert.pem\r\nCHAVE_TLS=key.pem\r\n", 5,
       "Erro de TLS: CERTIFICADO_TLS <home>/cert.pem: arquivo não encontrado"},
      {connection + "[RPC]\r\nCERTIFICADO_TLS=<home>/lixo.pem\r\nCHAVE_TLS=lixo.pem\r\n", 5,
       "Erro de TLS: <home>/lixo.pem: "},
  };
  for (const auto& c : cases) {
    TempDir home, system, errors;
    const auto expand = [&](std::string text) {
      // expand replaces every <home> with the temporary folder's path, both in the file written
      // and in the expected reason. That lets the TLS cases name the same file by a relative or an
      // absolute path.
      for (std::size_t at; (at = text.find("<home>")) != std::string::npos;) text.replace(at, 6, home.path().string());
      return text;
    };
    if (!c.file.empty()) WriteFile(home / "Korvylk32.dll", expand(c.file));
    // lixo.pem holds text that is not PEM, so the last case gets as far as loading TLS material
    // and fails there with code 5.
    WriteFile(home / "lixo.pem", "não é PEM\n");
    ServiceRun run({"--home", home.path().string()}, {{"SYNC_SYSTEM_FOLDER", system.path().string()}}, false,
                   (errors / "stderr").string());
    EXPECT_EQ(run.Wait(), c.code) << c.reason;
    const std::string reason = expand(c.reason);
    std::vector<std::string> ours;
    const std::string error = ReadFile(errors / "stderr");
    // Splits standard error on newlines and keeps only the lines that begin with "sync_service: "
    // (14 characters), stripping that prefix. For example, "sync_service: Erro ao conectar: x"
    // yields "Erro ao conectar: x". Exactly one such line must exist, it must start with the
    // reason, and the log must hold the same reason once.
    for (std::size_t start = 0, end; start < error.size(); start = end + 1) {
      end = error.find('\n', start);
      if (end == std::string::npos) end = error.size();
      if (error.compare(start, 14, "sync_service: ") == 0) ours.push_back(error.substr(start + 14, end - start - 14));
    }
    ASSERT_EQ(ours.size(), 1u) << error;
    EXPECT_EQ(ours[0].rfind(reason, 0), 0u) << ours[0];
    EXPECT_EQ(CountStartingWith(LogLines(home.path()), reason), 1) << reason;
    // In every case the HTTP port is left unbound once the process has ended.
    EXPECT_FALSE(porttest::Accepts(static_cast<std::uint16_t>(std::stoi(port))));
  }
}

TEST(ServiceStartUp, UsageErrorsHelpAndVersion) {
  // An unknown option exits with code 64. --help exits with 0 and must show the file name and each
  // exit code 0 to 5 and 64 in its padded column. --version exits with 0.
  ServiceRun bad({"--bogus"}, {}, false);
  EXPECT_EQ(bad.Wait(), 64);
  ServiceRun help({"--help"}, {}, true);
  EXPECT_EQ(help.Wait(), 0);
  const std::string text = help.TerminalOutput();
  EXPECT_NE(text.find("Korvylk32.dll"), std::string::npos) << text;
  for (const char* code : {"  0   ", "  1   ", "  2   ", "  3   ", "  4   ", "  5   ", "  64  "})
    EXPECT_NE(text.find(code), std::string::npos) << code << text;
  ServiceRun version({"--version"}, {}, false);
  EXPECT_EQ(version.Wait(), 0);
}

}  // namespace
