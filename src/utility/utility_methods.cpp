/*
 * Helper methods for devices, and the registration that publishes them. RegisterUtilityMethods
 * binds each RPC name to a lambda; the ones given only the call go through PublishPure.
 * ProximoCodigo checks its name with IsSequenceName before splicing it into SQL.
 * RemoveArquivoRemoto confines a folder to an operator's picture folder before RemoveArquivo
 * empties it. Checa_Parametro reads a setting from either the column-per-parameter table or the
 * keyed one.
 */
#include "utility/utility_methods.h"

#include <algorithm>
#include <system_error>

#include "db/query.h"
#include "db/sql_text.h"
#include "rpc/call.h"
#include "session/methods.h"
#include "text/ascii.h"
#include "text/base64.h"
#include "text/utf8.h"

namespace utility {

using rpc::CallError;
using rpc::Result;
namespace fs = std::filesystem;

// Splits the number on its punctuation: text after '(' is the area code, after ')' the prefix,
// after '-' the suffix, and characters before any '(' are dropped. "(11)3456-7890" gives "(11)
// 3456-7890".
std::string FormataFone(std::string_view Fone, std::string_view Area) {
  enum class Part { None, AreaCode, Prefix, Suffix } state = Part::None;
  std::string area, prefix, suffix;
  for (char c : Fone) {
    if (c == '(') {
      state = Part::AreaCode;
    } else if (c == ')' && state == Part::AreaCode) {
      state = Part::Prefix;
    } else if (c == '-' && state == Part::Prefix) {
      state = Part::Suffix;
    } else if (state == Part::AreaCode) {
      area.push_back(c);
    } else if (state == Part::Prefix) {
      prefix.push_back(c);
    } else if (state == Part::Suffix) {
      suffix.push_back(c);
    }
  }
  // With no '(' the digits are cut by position. "1134567890" (10 digits) gives "(11) 3456-7890",
  // 11 digits put five in the suffix, 8 digits take the Area argument, and any other length comes
  // back unchanged.
  if (state == Part::None) {
    const std::size_t n = Fone.size();
    if (n >= 10) {
      return "(" + std::string(Fone.substr(0, 2)) + ") " + std::string(Fone.substr(2, 4)) + "-" +
             std::string(Fone.substr(6, 5));
    }
    if (n == 8)
      return "(" + std::string(Area) + ") " + std::string(Fone.substr(0, 4)) + "-" + std::string(Fone.substr(4, 4));
    return std::string(Fone);
  }
  // An empty area code falls back to Area, so "()3456-7890" with Area "21" gives "(21) 3456-7890".
  // With no '-', no suffix is added.
  if (area.empty()) area = Area;
  std::string result = "(" + area + ") " + prefix;
  if (!suffix.empty()) result += "-" + suffix;
  return result;
}

bool IsSequenceName(std::string_view name) {
  const auto identifier = [](std::string_view part) {
    if (part.empty() || part.size() > 128) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(part[0])) return false;
    for (char c : part) {
      if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$' && c != '#') return false;
    }
    return true;
  };
  // Accepts one identifier, or two split at the first dot. A second dot lands in the right part
  // and fails it, since '.' is not an identifier character.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return identifier(name);
  return identifier(name.substr(0, dot)) && identifier(name.substr(dot + 1));
}

std::string ProximoCodigo(TServerMethods1& module, std::string_view vSequence) {
  // The name is spliced into the SQL unquoted, so it must pass IsSequenceName first. The error
  // quotes at most 64 characters of it.
  if (!IsSequenceName(vSequence)) {
    throw CallError("Nome de sequência inválido: \"" + std::string(vSequence.substr(0, 64)) + "\"");
  }
  module.FDConnection();
  module.QAux.Close();
  module.QAux.Open("SELECT " + std::string(vSequence) + ".NEXTVAL QTD FROM DUAL");
  // The first row's QTD column, the sequence's next value, is returned as text.
  return module.QAux.row(0).Text("QTD");
}

// Empties one folder without recursing. Regular files and symbolic links (the links themselves)
// are removed and subfolders stay. Errors are ignored: an iterator error ends the scan, and a
// failed removal skips the entry.
void RemoveArquivo(const fs::path& vCaminho) {
  std::error_code ec;
  for (fs::directory_iterator it(vCaminho, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored) || it->is_symlink(ignored)) fs::remove(it->path(), ignored);
  }
}

void RemoveArquivoRemoto(const fs::path& home, std::string_view vCaminho) {
  std::string given(vCaminho);
  // Device paths may use backslashes. A relative path is taken under home.
  std::replace(given.begin(), given.end(), '\\', '/');
  fs::path folder(given);
  if (folder.is_relative()) folder = home / folder;
  std::error_code ec, ec2;
  // Both sides resolved, symbolic links included, so that no link or ".." leads out of a picture folder.
  const fs::path pictures = fs::weakly_canonical(home / "Imagem_Mobile", ec);
  const fs::path target = fs::weakly_canonical(folder, ec2);
  // Strips a trailing empty filename, then takes the parent. home/Imagem_Mobile/OP1 passes;
  // Imagem_Mobile itself and OP1/sub do not.
  const fs::path parent = (!target.has_filename() ? target.parent_path() : target).parent_path();
  if (given.empty() || ec || ec2 || parent != pictures) {
    throw CallError(
        "RemoveArquivo: só podem ser esvaziadas as pastas de imagens dos operadores (Imagem_Mobile/<operador>).");
  }
  RemoveArquivo(target);
}

std::string DecodeFile(std::string_view data) {
  std::optional<std::string> bytes = text::Base64Decode(data);
  if (!bytes) throw std::runtime_error("DecodeFile: o texto não está em Base64.");
  return std::move(*bytes);
}

std::string Checa_Parametro(TServerMethods1& module, std::string_view Parametro, bool Par_Antigo,
                            ParametroTela* vCDSParametroTela) {
  db::Query query(module.FDConnection());
  const std::string key(Parametro);
  // PARAMETROS keeps the parameters as columns of its first row, so the key names a column. A
  // missing column or an empty table logs the fact and returns an empty string.
  if (Par_Antigo) {
    query.Open("SELECT * FROM PARAMETROS");
    const std::optional<std::size_t> column = query.FindColumn(key);
    if (!column || query.rowCount() == 0) {
      module.P_Gera_Log("O parâmetro " + key + " não existe!");
      return {};
    }
    const std::string value = db::RenderForDevice(query.at(0, *column));
    if (vCDSParametroTela != nullptr) {
      // This branch replaces the screen table's rows, while the keyed branch below appends its
      // row.
      vCDSParametroTela->linhas.clear();
      vCDSParametroTela->linhas.push_back({"Antigo", key, key, value});
    }
    return value;
  }
  // One row per CHAVE, with the key quoted by db::QuotedStr.
  query.Open("SELECT * FROM PARAMETRO WHERE CHAVE = " + db::QuotedStr(key));
  if (query.rowCount() == 0) {
    module.P_Gera_Log("Parâmetro não encontrado :\r\"" + key + "\"");
    return {};
  }
  const db::Row row = query.row(0);
  const std::string valorLongo = row.Text("VALOR_LONGO");
  // VALOR_LONGO wins when non-empty; otherwise VALOR is used.
  const std::string value = valorLongo.empty() ? row.Text("VALOR") : valorLongo;
  if (vCDSParametroTela != nullptr) vCDSParametroTela->linhas.push_back({"Novo", key, row.Text("DS_PARAMETRO"), value});
  return value;
}

void RegisterUtilityMethods(rpc::Registry& registry, fs::path home) {
  using session::Publish;
  using Call = rpc::Call;
  constexpr auto kNoDatabase = session::Database::kNotUsed;
  Publish(
      registry, "FDConnectionAfterConnect",
      [](TServerMethods1& module, Call&) {
        module.FDConnectionAfterConnect();
        return Result::None();
      },
      kNoDatabase);
  Publish(
      registry, "DSServerModuleCreate",
      [](TServerMethods1& module, Call&) {
        module.DSServerModuleCreate();  // connects itself, logging as it goes
        return Result::None();
      },
      kNoDatabase);
  using session::PublishPure;
  PublishPure(registry, "FormataFone",
              [](Call& call) { return Result::Text(FormataFone(call.Text("Fone"), call.Text("Area"))); });
  PublishPure(registry, "EchoString", [](Call& call) { return Result::Text(call.Text("Value")); });
  PublishPure(registry, "ReverseString",
              [](Call& call) { return Result::Text(text::ReverseUtf8(call.Text("Value"))); });
  PublishPure(registry, "MudaSQL", [](Call&) { return Result::None(); });
  Publish(registry, "ProximoCodigo", [](TServerMethods1& module, Call& call) {
    return Result::Text(ProximoCodigo(module, call.Text("vSequence")));
  });
  Publish(
      registry, "P_Gera_Log",
      [](TServerMethods1& module, Call& call) {
        module.P_Gera_Log(call.Text("vErro"));
        return Result::None();
      },
      kNoDatabase);
  Publish(registry, "Checa_Parametro", [](TServerMethods1& module, Call& call) {
    return Result::Text(Checa_Parametro(module, call.Text("Parametro"), call.Boolean("Par_Antigo")));
  });
  Publish(
      registry, "RemoveArquivo",
      [home = std::move(home)](TServerMethods1&, Call& call) {
        RemoveArquivoRemoto(home, call.Text("vCaminho"));
        return Result::None();
      },
      kNoDatabase);
}

}  // namespace utility
