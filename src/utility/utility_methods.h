#pragma once
// The small methods of the session module that belong to no business list: echo, reversal,
// telephone formatting, the do-nothing method, sequences, emptying a folder, Base64 decoding and
// the lookup of an ERP parameter.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rpc/registry.h"
#include "session/server_methods.h"

namespace utility {

using session::TServerMethods1;

std::string FormataFone(std::string_view Fone, std::string_view Area);

// Next value of a database sequence. Only a sequence name (an identifier, optionally prefixed by a
// schema) is accepted; anything else is refused with CallError before any SQL is built.
std::string ProximoCodigo(TServerMethods1& module, std::string_view vSequence);
bool IsSequenceName(std::string_view name);

// Deletes every file directly inside the folder (subfolders stay; failures are ignored).
void RemoveArquivo(const std::filesystem::path& vCaminho);
// The remote form: only a per-operator picture folder, <home>/Imagem_Mobile/<operator>, may be emptied
// (a caller must never reach the log, the configuration or the reports). '\\' separates like '/'.
void RemoveArquivoRemoto(const std::filesystem::path& home, std::string_view vCaminho);

// Base64 text to bytes; throws std::runtime_error when the text is not Base64.
std::string DecodeFile(std::string_view data);

// The in-memory table a caller may pass to Checa_Parametro to receive the parameter's row.
struct ParametroTela {
  struct Linha {
    std::string PARAMETRO;
    std::string CHAVE;
    std::string DS_PARAMETRO;
    std::string VALOR;
  };
  std::vector<Linha> linhas;
};

// Value of an ERP parameter: the old form reads the column named Parametro of PARAMETROS, the
// current form the row of PARAMETRO whose CHAVE is Parametro. A missing parameter gives the empty
// text and its message is written to the log; nothing waits for anyone.
std::string Checa_Parametro(TServerMethods1& module, std::string_view Parametro, bool Par_Antigo,
                            ParametroTela* vCDSParametroTela = nullptr);

// Registers EchoString, ReverseString, FormataFone, MudaSQL, ProximoCodigo, P_Gera_Log,
// Checa_Parametro, RemoveArquivo, DSServerModuleCreate and FDConnectionAfterConnect.
// home is the folder that limits RemoveArquivo called remotely.
void RegisterUtilityMethods(rpc::Registry& registry, std::filesystem::path home);

}  // namespace utility
