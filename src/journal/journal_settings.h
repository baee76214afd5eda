#pragma once
// The upload journal's settings: section [DIARIO] of the configuration file.
#include <chrono>
#include <cstdint>

#include "config/ini_file.h"

namespace journal {

struct JournalSettings {
  bool enabled = true;                       // ATIVO
  int retentionDays = 30;                    // DIAS_RETENCAO: rows older than this are removed
  std::uint64_t maxBytes = 1024ull << 20;    // TAMANHO_MAXIMO_MB: above it the oldest rows go first
  std::uint64_t maxBodyBytes = 32ull << 20;  // CORPO_MAXIMO_MB: larger bodies are kept as their hash
  std::uint64_t queueBytes = 128ull << 20;   // FILA_CORPOS_MB: bodies held for the writer thread at once
  int resendWindowHours = 24;                // JANELA_REENVIO: 0 turns the safe resend off
  std::chrono::seconds identicalWait{60};    // ESPERA_ENVIO_IDENTICO: how long an identical call waits
};

inline constexpr std::string_view kJournalSection = "DIARIO";

// Applies the keys of [DIARIO] over settings. Throws std::invalid_argument naming the key when a
// value is malformed.
void ApplyJournalSection(const config::IniFile& file, JournalSettings& settings);

}  // namespace journal
