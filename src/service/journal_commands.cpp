// The journal commands: list and show read the file beside a running server; resend runs a row's body
// again through the upload frame on a connection of its own, with the server's credentials.
#include "service/journal_commands.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <charconv>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "config/crypt.h"
#include "config/ini_file.h"
#include "config/korvy.h"
#include "config/settings.h"
#include "journal/journal.h"
#include "log/home_folder.h"
#include "log/monthly_log.h"
#include "rpc/catalogue.h"
#include "rpc/dispatch.h"
#include "rpc/registry.h"
#include "service/connect_options.h"
#include "service/method_bodies.h"
#include "session/server_methods.h"
#include "uploads/upload.h"

namespace service {
namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Marks a bad command line. RunJournalCommand answers it with exit 64 and the usage text, while
// any other exception ends with kExitJournalUnavailable.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Words are the non-option arguments in order, so options may come before or after the command and
// its id. A repeated option keeps its last value.
struct Options {
  std::vector<std::string> words;  // the command and its id
  journal::Filter filter;
  bool json = false;
};

// A local date, "2024-03-01", "2024-03-01 14:30[:00]" or "01/03/2024[ 14:30[:00]]".
journal::Clock::time_point ParseSince(const std::string& text) {
  // Each format must consume the whole text. With "2024-03-01 14:30", the two formats with seconds
  // fail, and "%Y-%m-%d %H:%M" takes it. Fields a format lacks stay zero from the
  // value-initialised tm, so a bare date means midnight.
  for (const char* format :
       {"%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d", "%d/%m/%Y %H:%M:%S", "%d/%m/%Y %H:%M", "%d/%m/%Y"}) {
    std::tm tm{};
    const char* end = ::strptime(text.c_str(), format, &tm);
    // Beyond 2200 the clock's nanoseconds would overflow.
    if (end != nullptr && *end == '\0' && tm.tm_year + 1900 <= 2200) {
      // -1 lets mktime decide from the local rules whether daylight saving applies on that date.
      tm.tm_isdst = -1;
      const std::time_t moment = std::mktime(&tm);
      // mktime answers -1 for a time it cannot represent. The next format is then tried, and when
      // none fits, the error below is thrown.
      if (moment != -1) return journal::Clock::from_time_t(moment);
    }
  }
  throw UsageError("--since: \"" + text + "\" não é uma data como 2024-03-01 ou 01/03/2024 14:30");
}

// The value lambda moves i past the value it returns, so "--method X" consumes X and X is never
// taken as a word. An option with nothing after it throws, and any other argument starting with
// "--" is refused.
Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw UsageError(argument + " precisa de um valor");
      return arguments[++i];
    };
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "--since") {
      options.filter.since = ParseSince(value());
    } else if (argument == "--method") {
      options.filter.method = value();
    } else if (argument == "--operator") {
      options.filter.operatorCode = value();
    } else if (argument == "--outcome") {
      const std::string& name = value();
      options.filter.outcome = journal::OutcomeFromName(name);
      if (!options.filter.outcome) throw UsageError("--outcome: \"" + name + "\" não é um resultado do diário");
    } else if (argument.rfind("--", 0) == 0) {
      throw UsageError("opção desconhecida: " + argument);
    } else {
      options.words.push_back(argument);
    }
  }
  return options;
}

// Needs words[0] to exist, which RunJournalCommand checks first, and exactly one id after it.
// from_chars must consume the whole text and fit in 64 bits, so "12a", "0", "-5" and an
// overflowing number are all refused.
std::int64_t ParseId(const Options& options) {
  if (options.words.size() != 2) throw UsageError(options.words[0] + " precisa do id de um envio");
  const std::string& text = options.words[1];
  std::int64_t id = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || ptr != text.data() + text.size() || id <= 0)
    throw UsageError("\"" + text + "\" não é o id de um envio");
  return id;
}

void WriteString(Writer& w, const std::string& text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// The out values as the device got them: a JSON object, written as it is.
void WriteRaw(Writer& w, const std::string& json) {
  // Out values that do not parse become null, so the surrounding JSON stays valid.
  rapidjson::Document document;
  document.Parse(json.data(), json.size());
  if (document.HasParseError())
    w.Null();
  else
    document.Accept(w);
}

// A row with no answer gets null there, and resend_of is null when resendOf is 0, meaning the row
// is not a resend.
void WriteRow(Writer& w, const journal::Row& row) {
  w.StartObject();
  w.Key("id");
  w.Int64(row.id);
  w.Key("started");
  WriteString(w, synclog::FormatTimestamp(row.started));
  w.Key("duration_ms");
  w.Int64(row.durationMs);
  w.Key("session");
  WriteString(w, row.session);
  w.Key("address");
  WriteString(w, row.address);
  w.Key("method");
  WriteString(w, row.method);
  w.Key("operator");
  WriteString(w, row.operatorCode);
  w.Key("outcome");
  WriteString(w, std::string(journal::OutcomeName(row.outcome)));
  w.Key("error");
  WriteString(w, row.error);
  w.Key("answer");
  if (row.answer)
    w.Bool(*row.answer);
  else
    w.Null();
  w.Key("out_values");
  WriteRaw(w, row.outValues);
  w.Key("body_bytes");
  w.Uint64(row.bodyBytes);
  w.Key("body_kept");
  w.Bool(row.bodyKept);
  w.Key("sha256");
  WriteString(w, row.sha256);
  w.Key("resend_of");
  if (row.resendOf != 0)
    w.Int64(row.resendOf);
  else
    w.Null();
  w.EndObject();
}

// "erro" when the row has no answer recorded.
std::string Answer(const journal::Row& row) { return row.answer ? (*row.answer ? "true" : "false") : "erro"; }

void PrintRowLine(std::ostream& out, const journal::Row& row) {
  // The widths match the header List prints. setw pads but never cuts, so a longer method or
  // operator pushes the rest of the line to the right.
  out << std::left << std::setw(8) << row.id << std::setw(21) << synclog::FormatTimestamp(row.started) << std::setw(36)
      << row.method << std::setw(10) << row.operatorCode << std::setw(13) << journal::OutcomeName(row.outcome)
      << std::setw(7) << Answer(row);
  if (row.resendOf != 0) out << "(de " << row.resendOf << ") ";
  out << row.error << "\n";
}

void PrintRowDetails(std::ostream& out, const journal::Row& row) {
  out << "Envio " << row.id << "\n"
      << "  início:     " << synclog::FormatTimestamp(row.started) << " (" << row.durationMs << " ms)\n"
      << "  método:     " << row.method << "\n"
      << "  sessão:     " << row.session << "  endereço: " << row.address << "\n"
      << "  operador:   " << row.operatorCode << "\n"
      << "  resultado:  " << journal::OutcomeName(row.outcome) << "  resposta: " << Answer(row)
      << "  valores: " << row.outValues << "\n";
  if (!row.error.empty()) out << "  erro:       " << row.error << "\n";
  if (row.resendOf != 0) out << "  reenvio de: " << row.resendOf << "\n";
  out << "  corpo:      " << row.bodyBytes << " bytes, SHA-256 " << row.sha256 << "\n";
}

// Rows are printed in the order journal.List gives them. An empty result still prints the header,
// or an empty JSON array, and exits 0.
int List(journal::Journal& journal, const Options& options, std::ostream& out) {
  const std::vector<journal::Row> rows = journal.List(options.filter);
  if (options.json) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartArray();
    for (const journal::Row& row : rows) WriteRow(w, row);
    w.EndArray();
    out << buffer.GetString() << "\n";
    return 0;
  }
  out << std::left << std::setw(8) << "ID" << std::setw(21) << "INÍCIO" << std::setw(36) << "MÉTODO" << std::setw(10)
      << "OPERADOR" << std::setw(13) << "RESULTADO" << std::setw(7) << "RESP."
      << "ERRO\n";
  for (const journal::Row& row : rows) PrintRowLine(out, row);
  return 0;
}

// An unknown id exits kExitJournalUnavailable. The body is parsed once; in JSON mode it sits
// beside the row, and otherwise it is printed after the details. A missing body gets a note
// instead: for a replayed row it points to row resendOf, and otherwise it says the body was over
// the kept size.
int Show(journal::Journal& journal, const Options& options, std::ostream& out, std::ostream& err) {
  const std::int64_t id = ParseId(options);
  const std::optional<journal::Row> row = journal.Find(id);
  if (!row) {
    err << "sync_service: envio " << id << " não está no diário\n";
    return kExitJournalUnavailable;
  }
  const std::optional<std::string> body = journal.Body(id);
  rapidjson::Document document;
  if (body) document.Parse(body->data(), body->size());
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  if (options.json) {
    w.StartObject();
    w.Key("row");
    WriteRow(w, *row);
    w.Key("body");
  }
  if (!body)
    w.Null();
  else if (document.HasParseError())
    WriteString(w, *body);  // not JSON (a malformed upload): the text as received
  else
    document.Accept(w);
  if (options.json) w.EndObject();
  if (!options.json) {
    PrintRowDetails(out, *row);
    if (!body)
      out << (row->outcome == journal::Outcome::kReplayed
                  ? "  (corpo igual ao do envio " + std::to_string(row->resendOf) + ")\n"
                  : "  (corpo acima do tamanho guardado: só o hash)\n");
    else
      out << buffer.GetString() << "\n";
    return 0;
  }
  out << buffer.GetString() << "\n";
  return 0;
}

// The database values and settings of the server's configuration file.
struct ServerConfiguration {
  config::ProcessSettings settings;
  config::ConnectionCredentials credentials;
  std::optional<config::IniFile> file;
};

// Reads the file in the same order as start-up: the settings section, then the cipher key, then
// the enciphered user, password and database. The IniFile is kept in the result because Resend
// hands it to the method bodies and RunJournalCommand reads the journal section from it. No file
// throws JournalError.
ServerConfiguration ReadConfiguration(const std::filesystem::path& home) {
  ServerConfiguration c;
  c.settings = config::SettingsFromEnvironment();
  const std::filesystem::path path = config::CaminhoArquivoIni(home, c.settings.systemFolder);
  if (path.empty()) throw journal::JournalError("arquivo de configuração não encontrado");
  c.file.emplace(path);
  config::ApplySettingsSection(*c.file, c.settings);
  if (!c.settings.cipherKey.empty()) config::SetCipherKey(c.settings.cipherKey);
  c.credentials = {config::LoadEnciphered(*c.file, config::kUserKey),
                   config::LoadEnciphered(*c.file, config::kPasswordKey),
                   config::LoadEnciphered(*c.file, config::kDatabaseKey)};
  return c;
}

// Only a failed, rolled_back or aborted row whose body was kept and whose method is still in the
// catalogue is run again. Each refusal prints why and exits kExitJournalUnavailable.
int Resend(journal::Journal& journal, const std::filesystem::path& home, const ServerConfiguration& configuration,
           const Options& options, std::ostream& out, std::ostream& err) {
  const std::int64_t id = ParseId(options);
  const std::optional<journal::Row> row = journal.Find(id);
  if (!row) {
    err << "sync_service: envio " << id << " não está no diário\n";
    return kExitJournalUnavailable;
  }
  if (row->outcome != journal::Outcome::kFailed && row->outcome != journal::Outcome::kRolledBack &&
      row->outcome != journal::Outcome::kAborted) {
    err << "sync_service: envio " << id << " terminou " << journal::OutcomeName(row->outcome)
        << "; só um envio failed, rolled_back ou aborted é reenviado\n";
    return kExitJournalUnavailable;
  }
  const std::optional<std::string> body = journal.Body(id);
  if (!body) {
    err << "sync_service: o corpo do envio " << id << " não foi guardado (acima do tamanho), não há o que reenviar\n";
    return kExitJournalUnavailable;
  }
  const rpc::MethodSpec* method = rpc::FindMethod(row->method);
  if (method == nullptr) {
    err << "sync_service: método desconhecido no envio " << id << ": " << row->method << "\n";
    return kExitJournalUnavailable;
  }

  rpc::Registry registry;
  RegisterMethodBodies(registry, home, &*configuration.file);
  session::ModuleEnvironment environment;
  // The init-capture copies the credentials, so every call the module makes gets the values read
  // from the file.
  environment.credentials = [credentials = configuration.credentials] { return credentials; };
  environment.connectOptions = ConnectOptionsFor(configuration.settings, home);
  session::TServerMethods1 module(environment);
  // The stored body is bound as an HTTP body would be, with empty parameters and the registry's
  // body check for the method.
  rpc::Call call = rpc::BindHttpCall(*method, {}, *body, registry.BodyCheckOf(*method));
  call.SetOrigin({"", "local"});
  std::string failure;
  {
    // The scope carries id while the call runs. An exception is kept as text rather than rethrown,
    // so EndCall always runs inside the scope, learns whether Invoke threw, and the journal is
    // still read afterwards.
    uploads::ResendScope scope(id);
    try {
      registry.Invoke(module, call);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    module.EndCall(!failure.empty());
  }

  journal::Filter filter;
  filter.resendOf = id;
  // limit 1 on the newest-first list picks this resend even when the row was resent before.
  filter.limit = 1;
  const std::vector<journal::Row> rows = journal.List(filter);
  // No row means the call never reached the journal; the caught exception text, if any, says why.
  if (rows.empty()) {
    err << "sync_service: o reenvio de " << id << " não ficou no diário" << (failure.empty() ? "" : ": " + failure)
        << "\n";
    return kExitResendNotCommitted;
  }
  const journal::Row& resent = rows.front();
  if (options.json) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    WriteRow(w, resent);
    out << buffer.GetString() << "\n";
  } else {
    out << "Envio " << id << " reenviado como envio " << resent.id << ": " << journal::OutcomeName(resent.outcome)
        << ", resposta " << Answer(resent) << ", valores " << resent.outValues
        << (resent.error.empty() ? "" : ", erro: " + resent.error) << "\n";
  }
  // A replayed outcome counts as done, like committed. Anything else exits kExitResendNotCommitted
  // even though the row was printed.
  const bool committed =
      resent.outcome == journal::Outcome::kCommitted || resent.outcome == journal::Outcome::kReplayed;
  return committed ? 0 : kExitResendNotCommitted;
}

}  // namespace

std::string JournalUsageText() {
  return "Uso: sync_service --home PASTA journal COMANDO [--json]\n"
         "  list [--since DATA] [--method MÉTODO] [--operator CÓDIGO] [--outcome RESULTADO]\n"
         "                   os envios do diário, os mais novos primeiro\n"
         "  show ID          um envio e o corpo recebido, em JSON indentado\n"
         "  resend ID        envia de novo um envio failed, rolled_back ou aborted, pela mesma\n"
         "                   rotina de envio, com a conexão do servidor; o novo envio cita o antigo\n"
         "Resultados: running, committed, rolled_back, aborted, failed, replayed, interrupted.\n"
         "--json: a saída em JSON, para scripts.\n"
         "Códigos de saída: 0 feito; 1 o reenvio não gravou; 3 diário, envio ou configuração\n"
         "indisponível; 64 linha de comando inválida.\n";
}

// Every command-line check, including the id through ParseId, runs before any file is touched. A
// bad line therefore always exits 64, and the later ParseId calls cannot throw. Only resend sets
// the home folder, reads the configuration and applies its journal section; list and show use
// default JournalSettings.
int RunJournalCommand(const std::filesystem::path& home, const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err) {
  Options options;
  try {
    options = ParseOptions(arguments);
    if (options.words.empty()) throw UsageError("falta o comando do diário");
    const std::string& command = options.words[0];
    if (command != "list" && command != "show" && command != "resend")
      throw UsageError("comando do diário desconhecido: " + command);
    if (command == "list" && options.words.size() > 1) throw UsageError("list não recebe id");
    if (command != "list") ParseId(options);
  } catch (const UsageError& error) {
    err << error.what() << "\n" << JournalUsageText();
    return 64;
  }
  const std::string& command = options.words[0];
  try {
    std::optional<ServerConfiguration> configuration;
    journal::JournalSettings settings;
    if (command == "resend") {
      synclog::SetHomeFolder(home);
      configuration = ReadConfiguration(home);
      journal::ApplyJournalSection(*configuration->file, settings);
    }
    // A missing journal file is reported as an error before ForAdministrator is asked to open it.
    if (!std::filesystem::exists(journal::Journal::FileIn(home)))
      throw journal::JournalError("não há diário em " + journal::Journal::FileIn(home).string());
    const std::shared_ptr<journal::Journal> journal = journal::Journal::ForAdministrator(home, settings);
    if (command == "list") return List(*journal, options, out);
    if (command == "show") return Show(*journal, options, out, err);
    // The upload frame writes the resend to this journal (in this process there is no other).
    const std::shared_ptr<journal::Journal> previous = journal::ProcessJournal();
    journal::SetProcessJournal(journal);
    int result = kExitJournalUnavailable;
    try {
      result = Resend(*journal, home, *configuration, options, out, err);
    } catch (...) {
      journal::SetProcessJournal(previous);
      throw;
    }
    journal::SetProcessJournal(previous);
    return result;
  } catch (const std::exception& error) {
    err << "sync_service: " << error.what() << "\n";
    return kExitJournalUnavailable;
  }
}

}  // namespace service
