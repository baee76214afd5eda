// /metrics: the counters in the Prometheus text exposition format (version 0.0.4).
#include <cstdio>
#include <string>

#include "ops/pages.h"
#include "rpc/catalogue.h"

namespace ops {
namespace {

std::string Number(double value) {
  char text[64];
  // %.9g prints up to nine significant digits without trailing zeros, so 0.0005 prints "0.0005",
  // 2.5 prints "2.5" and 1 prints "1".
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// A label value: backslash, double quote and line feed escaped.
std::string LabelValue(std::string_view value) {
  // Backslash, double quote and line feed are the characters the exposition format requires
  // escaped inside label values.
  std::string out;
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += "\\\"";
    else if (c == '\n')
      out += "\\n";
    else
      out.push_back(c);
  }
  return out;
}

void Family(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
  // The HELP and TYPE lines are written once per family, before all of its samples.
  out.append("# HELP ").append(name).append(" ").append(help).append("\n");
  out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

void Sample(std::string& out, std::string_view name, std::string_view labels, const std::string& value) {
  out.append(name);
  // labels arrive already formatted. An empty string writes the sample with no braces.
  if (!labels.empty()) out.append("{").append(labels).append("}");
  out.append(" ").append(value).append("\n");
}

}  // namespace

std::string MethodName(std::size_t index) {
  const auto& catalogue = rpc::Catalogue();
  // An index past the catalogue is labelled "#<index>", so its series stays distinct.
  return index < catalogue.size() ? catalogue[index].name : "#" + std::to_string(index);
}

std::string RenderMetrics(const Figures& figures, std::size_t openSessions, std::string_view instance) {
  std::string out;
  Family(out, "sync_instance_info", "gauge", "Always 1; the label instancia is this instance's tag behind a balancer.");
  Sample(out, "sync_instance_info", "instancia=\"" + LabelValue(instance) + "\"", "1");
  Family(out, "sync_calls_total", "counter", "Remote calls answered, by method and outcome.");
  // Every outcome is written for each method called at least once, zeros included, so each method
  // always has its three series.
  for (const MethodFigures& method : figures.methods) {
    const std::string label = "method=\"" + LabelValue(MethodName(method.index)) + "\"";
    for (std::size_t o = 0; o < kOutcomes; ++o) {
      Sample(out, "sync_calls_total", label + ",outcome=\"" + OutcomeName(static_cast<Outcome>(o)) + "\"",
             std::to_string(method.calls[o]));
    }
  }
  Family(out, "sync_call_duration_seconds", "histogram",
         "Time a remote call ran on its worker thread (session expired answers not included).");
  for (const MethodFigures& method : figures.methods) {
    const std::string label = "method=\"" + LabelValue(MethodName(method.index)) + "\"";
    // Buckets are stored per range, but the format wants cumulative counts. For example, stored 3,
    // 0, 2 are written as 3, 3, 5.
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b < method.buckets.size(); ++b) {
      cumulative += method.buckets[b];
      // The extra last bucket is written with le "+Inf".
      const std::string le = b < kLatencyBounds.size() ? Number(kLatencyBounds[b]) : "+Inf";
      Sample(out, "sync_call_duration_seconds_bucket", label + ",le=\"" + le + "\"", std::to_string(cumulative));
    }
    // The sum is converted from nanoseconds to seconds.
    Sample(out, "sync_call_duration_seconds_sum", label, Number(static_cast<double>(method.sumNanos) / 1e9));
    // The count is the +Inf cumulative count, so it leaves out session-expired answers. It can
    // therefore be less than the method's calls summed over outcomes.
    Sample(out, "sync_call_duration_seconds_count", label, std::to_string(cumulative));
  }
  // Each scalar family has a single unlabelled sample.
  const struct {
    const char* name;
    const char* type;
    const char* help;
    std::string value;
  } scalars[] = {
      {"sync_sessions_open", "gauge", "Client sessions open now.", std::to_string(openSessions)},
      {"sync_sessions_created_total", "counter", "Client sessions created.", std::to_string(figures.sessionsCreated)},
      {"sync_sessions_expired_total", "counter", "Client sessions closed after their idle time.",
       std::to_string(figures.sessionsExpired)},
      {"sync_sessions_evicted_total", "counter",
       "Idle client sessions ended to make room for a new one at a session limit.",
       std::to_string(figures.sessionsEvicted)},
      {"sync_database_connections_open", "gauge", "ERP database connections open now.",
       std::to_string(figures.databaseConnections)},
      {"sync_database_pool_connections_open", "gauge", "Database connections of the sessions' pool open now.",
       std::to_string(figures.pool.open)},
      {"sync_database_pool_connections_in_use", "gauge",
       "Pool connections lent to a call now, or kept by a session for its open transaction.",
       std::to_string(figures.pool.inUse)},
      {"sync_database_pool_connections_pinned", "gauge",
       "Pool connections kept by a session between calls for its open transaction.",
       std::to_string(figures.pool.pinned)},
      {"sync_database_pool_waiting", "gauge", "Calls waiting for a pool connection now.",
       std::to_string(figures.pool.waiting)},
      {"sync_database_pool_waits_total", "counter", "Calls that waited for a pool connection.",
       std::to_string(figures.pool.waits)},
      {"sync_database_pool_wait_seconds_total", "counter", "Time calls spent waiting for a pool connection.",
       Number(static_cast<double>(figures.pool.waitNanos) / 1e9)},
      {"sync_database_pool_timeouts_total", "counter",
       "Calls answered 503 because no pool connection came free within TEMPO_ESPERA_CONEXAO.",
       std::to_string(figures.pool.timeouts)},
      {"sync_database_errors_total", "counter", "Errors reported by the database driver.",
       std::to_string(figures.databaseErrors)},
      {"sync_received_bytes_total", "counter", "Bytes received from clients (HTTP and TCP).",
       std::to_string(figures.bytesIn)},
      {"sync_sent_bytes_total", "counter", "Bytes sent to clients (HTTP and TCP).", std::to_string(figures.bytesOut)},
      {"sync_log_lines_total", "counter", "Lines written to the monthly log.", std::to_string(figures.logLines)},
      {"sync_journal_errors_total", "counter",
       "Errors writing or reading the upload journal (the uploads themselves went on).",
       std::to_string(figures.journalErrors)},
      {"sync_uploads_replayed_total", "counter",
       "Uploads answered from the journal because an identical one had already committed.",
       std::to_string(figures.uploadsReplayed)},
  };
  for (const auto& scalar : scalars) {
    Family(out, scalar.name, scalar.type, scalar.help);
    Sample(out, scalar.name, {}, scalar.value);
  }
  Family(out, "process_start_time_seconds", "gauge", "Start time of the process since the Unix epoch in seconds.");
  char start[64];
  // Seconds since the epoch, with three decimals (millisecond precision).
  std::snprintf(start, sizeof start, "%.3f",
                std::chrono::duration<double>(figures.processStart.time_since_epoch()).count());
  Sample(out, "process_start_time_seconds", {}, start);
  return out;
}

}  // namespace ops
