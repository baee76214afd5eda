// The operations pages' keys of section [RPC].
#include "ops/ops_settings.h"

#include <charconv>
#include <stdexcept>

#include "rpc/rpc_config.h"
#include "text/ascii.h"

namespace ops {
namespace {

// Returns the value of key in [RPC], or fallback when the key is absent or blank. A set value must
// start with '/', have at least two characters and contain no '?', '#' or space. For example,
// "/saude" is kept, while "/", "saude" and "/a b" throw.
std::string ReadPath(const config::IniFile& file, std::string_view key, const std::string& fallback) {
  const std::optional<std::string> text = file.Read(rpc::kRpcSection, key);
  // A blank value counts as absent, so an empty key keeps the path that was already in the
  // settings.
  if (!text || text->empty()) return fallback;
  // A path of its own, never one under the REST context or with a query.
  if (text->front() != '/' || text->size() < 2 || text->find_first_of("?# ") != std::string::npos)
    throw std::invalid_argument("[RPC] " + std::string(key) + ": \"" + *text + "\" não é um caminho como /saude");
  return *text;
}

}  // namespace

// Only keys that are present and non-blank overwrite their field, so s keeps its defaults or
// earlier values for the rest. A throw can leave fields that were applied before it already
// changed.
void ApplyOpsSection(const config::IniFile& file, OpsSettings& s) {
  if (const std::optional<std::string> on = file.Read(rpc::kRpcSection, "OPS_ATIVO"); on && !on->empty()) {
    // Case-insensitive, so "s" and "n" are accepted too.
    if (text::EqualsIgnoreCase(*on, "S"))
      s.enabled = true;
    else if (text::EqualsIgnoreCase(*on, "N"))
      s.enabled = false;
    else
      throw std::invalid_argument("[RPC] OPS_ATIVO: \"" + *on + "\" não é S nem N");
  }
  s.healthPath = ReadPath(file, "CAMINHO_SAUDE", s.healthPath);
  s.metricsPath = ReadPath(file, "CAMINHO_METRICAS", s.metricsPath);
  s.statusPath = ReadPath(file, "CAMINHO_STATUS", s.statusPath);
  if (const std::optional<std::string> text = file.Read(rpc::kRpcSection, "TEMPO_SONDA_BANCO");
      text && !text->empty()) {
    int value = 0;
    const char* end = text->data() + text->size();
    // from_chars has to consume the whole text, so "5s", " 5" and "+5" are rejected along with
    // anything outside 1..60.
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1 || value > 60)
      throw std::invalid_argument("[RPC] TEMPO_SONDA_BANCO: \"" + *text + "\" não é um número de 1 a 60");
    s.probeTimeoutSeconds = value;
  }
  // Checked after all three paths are settled, so CAMINHO_SAUDE=/metrics clashes with the default
  // metrics path and throws.
  if (s.healthPath == s.metricsPath || s.healthPath == s.statusPath || s.metricsPath == s.statusPath)
    throw std::invalid_argument("[RPC] CAMINHO_SAUDE, CAMINHO_METRICAS e CAMINHO_STATUS devem ser diferentes");
}

}  // namespace ops
