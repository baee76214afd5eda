/*
 * Fills RpcSettings from the [RPC] section of an INI file. A key that is absent or empty keeps the
 * value already in the settings, so defaults must be set before ApplyRpcSection runs. Numbers must
 * be whole decimal texts within a range set per key, and the instance tag, the balancer list and
 * the TLS pair are checked. The two credentials are read only in enciphered form, and any failure
 * throws std::invalid_argument naming the key. EncipherRpcCredentials works on those same two keys
 * in the file.
 */
#include "rpc/rpc_config.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>
#include <thread>

#include "config/crypt.h"
#include "config/korvy.h"
#include "rpc/balancer.h"

namespace rpc {

// Twice the hardware threads, held between 2 and 64; a hardware_concurrency of 0 becomes 2, and 8
// gives 16.
unsigned DefaultIoThreads() { return std::clamp(2 * std::thread::hardware_concurrency(), 2u, 64u); }
namespace {

std::uint64_t ReadNumber(const config::IniFile& file, std::string_view key, std::uint64_t low, std::uint64_t high,
                         std::uint64_t fallback) {
  const std::optional<std::string> text = file.Read(kRpcSection, key);
  if (!text || text->empty()) return fallback;
  std::uint64_t value = 0;
  const char* end = text->data() + text->size();
  auto [ptr, ec] = std::from_chars(text->data(), end, value);
  // from_chars must consume the whole text, so "10s" or " 10" is refused rather than read as 10,
  // and a sign of either kind fails too.
  if (ec != std::errc() || ptr != end || value < low || value > high) {
    throw std::invalid_argument("[RPC] " + std::string(key) + ": \"" + *text + "\" não é um número de " +
                                std::to_string(low) + " a " + std::to_string(high));
  }
  return value;
}

std::string ReadText(const config::IniFile& file, std::string_view key, const std::string& fallback) {
  const std::optional<std::string> text = file.Read(kRpcSection, key);
  return text && !text->empty() ? *text : fallback;
}

constexpr std::array<std::string_view, 2> kCredentialKeys{"USUARIO", "SENHA"};

std::string ReadEnciphered(const config::IniFile& file, std::string_view key) {
  // A key that exists as a plain value is refused rather than used; only an entry that
  // LoadEncipheredEntry reads is accepted.
  if (file.ValueExists(kRpcSection, key))
    throw std::invalid_argument("[RPC] " + std::string(key) + ": valor em texto claro, ainda não cifrado");
  try {
    return config::LoadEncipheredEntry(file, kRpcSection, key);
  } catch (const config::CryptConversionError&) {
    throw std::invalid_argument("[RPC] " + std::string(key) + ": valor cifrado inválido");
  }
}

}  // namespace

void ApplyRpcSection(const config::IniFile& file, RpcSettings& s) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  s.bindAddress = ReadText(file, "ENDERECO", s.bindAddress);
  s.instance = ReadText(file, "INSTANCIA", s.instance);
  if (!s.instance.empty() && !ValidInstanceTag(s.instance)) {
    throw std::invalid_argument("[RPC] INSTANCIA: \"" + s.instance + "\" não é um nome simples de 1 a " +
                                std::to_string(kMaxInstanceTagLength) + " letras, dígitos, '-' ou '_'");
  }
  // The list is parsed only when the key is present, and an empty value still goes to
  // ParseAddressList, unlike the keys read through ReadText.
  if (const std::optional<std::string> list = file.Read(kRpcSection, "BALANCEADORES")) {
    try {
      s.trustedProxies = ParseAddressList(*list);
    } catch (const std::invalid_argument& error) {
      throw std::invalid_argument("[RPC] BALANCEADORES: " + std::string(error.what()));
    }
  }
  s.dsContext = ReadText(file, "CONTEXTO_DS", s.dsContext);
  s.restContext = ReadText(file, "CONTEXTO_REST", s.restContext);
  // 1ull << 31 is 2147483648 bytes; the header limit below tops out at 1u << 20, which is 1048576.
  s.maxBodyBytes = ReadNumber(file, "MAX_BYTES_REQUISICAO", 1024, 1ull << 31, s.maxBodyBytes);
  s.maxHeaderBytes = ReadNumber(file, "MAX_BYTES_CABECALHO", 1024, 1u << 20, s.maxHeaderBytes);
  // The current value is cast to whole seconds to serve as the fallback, so if the setting is held
  // in a finer unit, any fraction of a second is truncated.
  s.idleConnectionTimeout = seconds(ReadNumber(file, "TEMPO_CONEXAO_OCIOSA", 1, 86400,
                                               std::chrono::duration_cast<seconds>(s.idleConnectionTimeout).count()));
  s.sessionTimeout = minutes(
      ReadNumber(file, "TEMPO_SESSAO", 1, 10080, std::chrono::duration_cast<minutes>(s.sessionTimeout).count()));
  s.maxSessions = ReadNumber(file, "MAX_SESSOES", 1, 100000, s.maxSessions);
  s.maxSessionsPerAddress = ReadNumber(file, "MAX_SESSOES_POR_ENDERECO", 1, 100000, s.maxSessionsPerAddress);
  s.maxDatabaseConnections = ReadNumber(file, "MAX_CONEXOES_BANCO", 1, 10000, s.maxDatabaseConnections);
  s.databaseIdleTimeout = seconds(ReadNumber(file, "TEMPO_CONEXAO_BANCO_OCIOSA", 1, 86400,
                                             std::chrono::duration_cast<seconds>(s.databaseIdleTimeout).count()));
  // Zero is within range for this wait, as it is for the statement and drain limits below.
  s.databaseWaitTimeout = seconds(ReadNumber(file, "TEMPO_ESPERA_CONEXAO", 0, 3600,
                                             std::chrono::duration_cast<seconds>(s.databaseWaitTimeout).count()));
  s.preAuthFrameBytes = ReadNumber(file, "MAX_BYTES_QUADRO_INICIAL", 256, 1u << 20, s.preAuthFrameBytes);
  s.preAuthTimeout = seconds(
      ReadNumber(file, "TEMPO_AUTENTICACAO", 1, 3600, std::chrono::duration_cast<seconds>(s.preAuthTimeout).count()));
  s.statementTimeoutSeconds =
      static_cast<unsigned>(ReadNumber(file, "TEMPO_LIMITE_COMANDO", 0, 86400, s.statementTimeoutSeconds));
  s.ioThreads = static_cast<unsigned>(ReadNumber(file, "THREADS_REDE", 1, 64, s.ioThreads));
  s.workerThreads = static_cast<unsigned>(ReadNumber(file, "THREADS_TRABALHO", 1, 1024, s.workerThreads));
  s.drainTimeout = seconds(
      ReadNumber(file, "TEMPO_ENCERRAMENTO", 0, 3600, std::chrono::duration_cast<seconds>(s.drainTimeout).count()));
  s.user = ReadEnciphered(file, kCredentialKeys[0]);
  s.password = ReadEnciphered(file, kCredentialKeys[1]);
  s.tlsCertificateFile = ReadText(file, "CERTIFICADO_TLS", s.tlsCertificateFile);
  s.tlsKeyFile = ReadText(file, "CHAVE_TLS", s.tlsKeyFile);
  // Both or neither: a certificate without its key, or a key without its certificate, is refused
  // at load.
  if (s.tlsCertificateFile.empty() != s.tlsKeyFile.empty()) {
    throw std::invalid_argument("[RPC] CERTIFICADO_TLS e CHAVE_TLS devem ser informados juntos");
  }
}

void EncipherRpcCredentials(config::IniFile& file) { config::EncipherPlainEntries(file, kRpcSection, kCredentialKeys); }

}  // namespace rpc
