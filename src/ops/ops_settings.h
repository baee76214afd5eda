#pragma once
// Settings of the operations pages (health, metrics, status), read from section [RPC].
#include <string>

#include "config/ini_file.h"

namespace ops {

struct OpsSettings {
  // Off: the three paths answer 404 like any unknown path, and calls are not counted.
  bool enabled = true;
  std::string healthPath = "/health";
  std::string metricsPath = "/metrics";
  std::string statusPath = "/status";
  // Login and statement time limit of the database probe.
  int probeTimeoutSeconds = 3;
};

// Applies OPS_ATIVO, CAMINHO_SAUDE, CAMINHO_METRICAS, CAMINHO_STATUS and TEMPO_SONDA_BANCO over
// settings. Throws std::invalid_argument naming the key when a value is malformed.
void ApplyOpsSection(const config::IniFile& file, OpsSettings& settings);

}  // namespace ops
