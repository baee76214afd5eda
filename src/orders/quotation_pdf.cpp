// GerarPDF: the quotation report of one quotation, kept as Relatorio/Operador_<code>_Cotacao.pdf and
// answered with the bytes this call rendered.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "log/home_folder.h"
#include "orders/orders.h"
#include "orders/pdf/quotation_layout.h"
#include "orders/pdf/quotation_statements.h"
#include "session/methods.h"

namespace orders {

namespace fs = std::filesystem;

namespace {

// The operator code names the file: only a plain code keeps the file inside Relatorio/.
void CheckOperatorCode(const std::string& vOperador) {
  const bool plain = !vOperador.empty() && vOperador.size() <= 40 &&
                     vOperador.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-") ==
                         std::string::npos;
  if (!plain) {
    throw std::runtime_error("GerarPDF: código de operador inválido para o nome do relatório: \"" +
                             vOperador.substr(0, 40) + "\" (só letras, algarismos, '-' e '_').");
  }
}

db::DateTime Now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// Writes the bytes under a fresh name in the target's folder and renames it over the target: a
// reader of the target sees the previous report or this one, never a part of either.
void ReplaceFile(const fs::path& target, const std::string& bytes) {
  static std::atomic<unsigned> counter{0};
  const fs::path temporary =
      target.parent_path() / ("." + target.filename().string() + "." + std::to_string(std::random_device{}()) + "." +
                              std::to_string(counter.fetch_add(1)) + ".tmp");
  std::FILE* file = std::fopen(temporary.c_str(), "wbx");
  if (file == nullptr) throw std::runtime_error("GerarPDF: não foi possível criar " + temporary.string() + ".");
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  std::error_code ec;
  if (written && closed) fs::rename(temporary, target, ec);
  if (!written || !closed || ec) {
    fs::remove(temporary, ec);
    throw std::runtime_error("GerarPDF: não foi possível gravar " + target.string() + ".");
  }
}

}  // namespace

void RegisterQuotationPdf(rpc::Registry& registry) {
  session::Publish(registry, "GerarPDF", [](session::TServerMethods1& module, rpc::Call& call) {
    const std::string& vOperador = call.Text("vOperador");
    CheckOperatorCode(vOperador);
    pdf::QuotationData data(module.FDConnection());
    pdf::OpenQuotation(data, call.Text("vCodigo"));
    const fs::path folder = fs::absolute(synclog::HomeFolder() / "Relatorio");
    fs::create_directories(folder);
    const fs::path file = folder / ("Operador_" + vOperador + "_Cotacao.pdf");
    module.P_Gera_Log("Gerando PDF: " + file.string());
    std::string bytes = pdf::RenderQuotation(data, pdf::FindReportFont(), Now());
    data.header.Close();
    data.items.Close();
    ReplaceFile(file, bytes);
    call.SetOut("Size", static_cast<std::int64_t>(bytes.size()));
    return rpc::Result::Stream(std::move(bytes));
  });
}

}  // namespace orders
