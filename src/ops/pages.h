#pragma once
// The operations pages on the HTTP listener: /health for a load balancer or watchdog, /metrics in
// the Prometheus text exposition format, /status as one HTML page for the administrator.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "metrics/counters.h"
#include "ops/database_probe.h"
#include "ops/ops_settings.h"
#include "rpc/pages.h"
#include "rpc/rpc_server.h"

namespace ops {

// The figures the pages show come from the process's counters.
using metrics::ErrorEntry;
using metrics::Figures;
using metrics::kErrorsKept;
using metrics::kLatencyBounds;
using metrics::kMaxMethods;
using metrics::kMinutesKept;
using metrics::kOutcomes;
using metrics::MethodFigures;
using metrics::Outcome;
using metrics::OutcomeName;
using metrics::ReadFigures;
using metrics::SetCountingEnabled;

struct PagesEnvironment {
  std::string version;
  std::filesystem::path home;  // the monthly log is read from its LOG folder
  std::function<config::ConnectionCredentials()> credentials;
  db::ConnectOptions connectOptions;
};

// The pages for server, or nullptr when the settings turn them off. Also turns counting on or off
// with them.
std::shared_ptr<rpc::Pages> MakePages(const rpc::RpcServer& server, const OpsSettings& settings,
                                      PagesEnvironment environment);

// What the status page shows of one open session.
struct SessionView {
  std::string id;  // the instance tag and a prefix of the rest: the whole id would let a reader of the page take the session over
  std::string address;
  std::chrono::seconds age{0};
  std::chrono::seconds idle{0};
  std::string lastMethod;
};

struct StatusView {
  std::string version;
  std::string instance;  // the tag of this instance behind a balancer, empty when none
  std::chrono::seconds uptime{0};
  ProbeResult database;
  std::vector<SessionView> sessions;
  Figures figures;
  std::vector<std::string> logLines;
  std::string logFile;
  bool journalOn = false;             // the process writes an upload journal
  std::vector<journal::Row> uploads;  // its last rows, newest first
};

// Rows of the upload journal the status page shows.
inline constexpr std::size_t kUploadsShown = 20;

// instance: the tag of this instance, the label of sync_instance_info (empty when none).
std::string RenderMetrics(const Figures& figures, std::size_t openSessions, std::string_view instance);
std::string RenderStatus(const StatusView& view);
// The last count lines of a log file ("\r\n" or "\n" line ends); empty when it cannot be read.
std::vector<std::string> LogTail(const std::filesystem::path& file, std::size_t count);
// The name of the catalogue method with this index.
std::string MethodName(std::size_t index);

}  // namespace ops
