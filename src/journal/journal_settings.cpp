// The keys of section [DIARIO].
#include "journal/journal_settings.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>

#include "text/ascii.h"

namespace journal {
namespace {

// Names a key the way error messages show it, e.g. "[DIARIO] DIAS_RETENCAO".
std::string Key(std::string_view key) { return "[" + std::string(kJournalSection) + "] " + std::string(key); }

// A whole number from `low` to `high`; fallback when the key is absent or empty.
long long Number(const config::IniFile& file, std::string_view key, long long low, long long high, long long fallback) {
  const std::optional<std::string> text = file.Read(kJournalSection, key);
  if (!text || text->empty()) return fallback;
  long long value = 0;
  const char* end = text->data() + text->size();
  // from_chars takes no leading blanks or plus sign, and ptr != end turns down trailing text, so
  // "12MB" and " 12" throw instead of being read as 12.
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || ptr != end || value < low || value > high)
    throw std::invalid_argument(Key(key) + ": \"" + *text + "\" não é um número de " + std::to_string(low) + " a " +
                                std::to_string(high));
  return value;
}

}  // namespace

void ApplyJournalSection(const config::IniFile& file, JournalSettings& s) {
  // An absent or empty ATIVO leaves enabled as it stands; the match ignores case, so "s" and "n"
  // are taken too.
  if (const std::optional<std::string> on = file.Read(kJournalSection, "ATIVO"); on && !on->empty()) {
    if (text::EqualsIgnoreCase(*on, "S"))
      s.enabled = true;
    else if (text::EqualsIgnoreCase(*on, "N"))
      s.enabled = false;
    else
      throw std::invalid_argument(Key("ATIVO") + ": \"" + *on + "\" não é S nem N");
  }
  s.retentionDays = static_cast<int>(Number(file, "DIAS_RETENCAO", 1, 3650, s.retentionDays));
  // The key is in MiB and the setting in bytes: TAMANHO_MAXIMO_MB=2 gives 2 << 20 = 2097152. The
  // fallback is the current value shifted down by 20, so a byte count that is not a whole MiB is
  // rounded down even when the key is absent.
  s.maxBytes = static_cast<std::uint64_t>(Number(file, "TAMANHO_MAXIMO_MB", 1, 1 << 20, s.maxBytes >> 20)) << 20;
  // Unlike the other sizes, 0 is accepted here and gives a maxBodyBytes of 0.
  s.maxBodyBytes = static_cast<std::uint64_t>(Number(file, "CORPO_MAXIMO_MB", 0, 4096, s.maxBodyBytes >> 20)) << 20;
  s.queueBytes = static_cast<std::uint64_t>(Number(file, "FILA_CORPOS_MB", 1, 4096, s.queueBytes >> 20)) << 20;
  s.resendWindowHours = static_cast<int>(Number(file, "JANELA_REENVIO", 0, 24 * 365, s.resendWindowHours));
  // Read as whole seconds, from 1 to 3600.
  s.identicalWait = std::chrono::seconds(Number(file, "ESPERA_ENVIO_IDENTICO", 1, 3600, s.identicalWait.count()));
}

}  // namespace journal
