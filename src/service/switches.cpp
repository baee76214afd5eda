/*
 * Turns the process arguments into a Switches value and supplies the help text. ParseSwitches
 * reads the arguments once, left to right, and reduces each one to an upper-case name with
 * SwitchName, so "/install", "-Install" and "--INSTALL" all match. --home takes the next argument
 * as its folder. The first plain word "journal" ends parsing and passes itself and everything
 * after it to the command. Any other word or switch throws UsageError.
 */
#include "service/switches.h"
#include "text/ascii.h"

#include <cctype>

namespace service {
namespace {

// The switch's name without its leading "/", "-" or "--", in upper case; empty for a plain word.
std::string SwitchName(const std::string& argument) {
  std::size_t start = 0;
  // The two-dash prefix is tested first so that "--x" loses both dashes. A lone "-" gives an empty
  // name and is later rejected as unknown.
  if (argument.rfind("--", 0) == 0)
    start = 2;
  else if (!argument.empty() && (argument[0] == '-' || argument[0] == '/'))
    start = 1;
  else
    return {};
  return text::ToUpperAscii(std::string_view(argument).substr(start));
}

}  // namespace

Switches ParseSwitches(const std::vector<std::string>& arguments) {
  Switches switches;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::string name = SwitchName(argument);
    if (name == "INSTALL") {
      switches.install = true;
    } else if (name == "UNINSTALL") {
      switches.uninstall = true;
    } else if (name == "SILENT") {
      switches.silent = true;
    } else if (name == "HELP" || name == "H" || name == "?") {
      switches.help = true;
    } else if (name == "VERSION") {
      switches.version = true;
    } else if (name == "HOME") {
      // The argument after --home is taken verbatim, never parsed as a switch, so "--home journal"
      // names a folder. A missing or empty folder throws.
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) throw UsageError("--home precisa de uma pasta");
      switches.home = arguments[++i];
    } else if (name.rfind("HOME=", 0) == 0 && name.size() > 5) {
      switches.home = argument.substr(argument.find('=') + 1);
    } else if (name.empty() && argument == "journal") {
      switches.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
      break;
    } else {
      throw UsageError("opção desconhecida: " + argument);
    }
  }
  // This is checked after the loop, so the two switches' order does not matter. Repeating any
  // other switch is accepted silently.
  if (switches.install && switches.uninstall) throw UsageError("use --install ou --uninstall, não os dois");
  return switches;
}

std::string UsageText() {
  return "Uso: sync_service [--home PASTA] [--install | --uninstall] [--silent]\n"
         "  --home PASTA  pasta do servidor (arquivo de configuração, LOG/, Imagem_Mobile/,\n"
         "                Relatorio/); padrão: a pasta do executável\n"
         "  --install     inicia, conecta e instala o serviço systemd SyncService_Calvet\n"
         "  --uninstall   inicia, conecta e remove o serviço systemd\n"
         "  --silent      sem perguntas no terminal e sem mensagem de conclusão\n"
         "  --help        esta ajuda\n"
         "  --version     a versão\n"
         "  journal ...   o diário de envios: list, show ID, resend ID (journal --help)\n"
         "As opções aceitam também as formas /INSTALL, -install, em qualquer caixa.\n"
         "Sem opções o servidor atende até receber SIGTERM ou SIGINT.\n"
         "Configuração: Korvylk32.dll na pasta do servidor, senão em /etc/SyncService_Calvet/\n"
         "(variável SYNC_SYSTEM_FOLDER).\n"
         "Códigos de saída:\n"
         "  0   parado normalmente, ou serviço instalado/removido\n"
         "  1   o banco de dados não conectou (e não houve nova tentativa)\n"
         "  2   arquivo de configuração ausente, ou pasta do servidor inexistente\n"
         "  3   configuração ilegível, impossível de gravar ou decifrar, ou valor inválido\n"
         "  4   a unidade systemd não pôde ser gravada ou removida\n"
         "  5   certificado ou chave TLS ausente ou inválido\n"
         "  64  linha de comando inválida\n"
         "O motivo de uma falha sai em uma linha na saída de erro e no LOG/.\n";
}

}  // namespace service
