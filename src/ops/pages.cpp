// The operations pages: which path is which, and what each gathers before it is drawn.
#include "ops/pages.h"

#include <algorithm>

#include "log/monthly_log.h"
#include "rpc/json_text.h"

namespace ops {
namespace {

// Serves the three configured paths for one server. It keeps a reference to server, which must
// outlive it.
class OpsPages final : public rpc::Pages {
 public:
  // probe_ is built from the members environment_ and settings_, not from the moved-from
  // parameters. This works only because those members are declared before probe_, and members are
  // initialized in declaration order.
  OpsPages(const rpc::RpcServer& server, OpsSettings settings, PagesEnvironment environment)
      : server_(server),
        settings_(std::move(settings)),
        environment_(std::move(environment)),
        probe_(environment_.credentials, environment_.connectOptions, settings_.probeTimeoutSeconds) {}

  // Exact comparison: "/health/" or "/HEALTH" are not served and fall to the listener's other
  // handling.
  bool Serves(std::string_view path) const override {
    return path == settings_.healthPath || path == settings_.metricsPath || path == settings_.statusPath;
  }

  // Any path that is neither health nor metrics gets the status page, so callers must only pass
  // paths for which Serves returned true.
  rpc::PageAnswer Answer(std::string_view path) override {
    if (path == settings_.healthPath) return Health();
    if (path == settings_.metricsPath)
      return {200, "text/plain; version=0.0.4; charset=utf-8", RenderMetrics(ReadFigures(), server_.sessions().size(), server_.settings().instance)};
    return {200, "text/html; charset=utf-8", RenderStatus(Status())};
  }

 private:
  // Runs a live database probe on every request. Reachable gives 200, e.g.
  // {"status":"ok","database":true,"uptime_seconds":42}. Unreachable gives 503 with status
  // "unavailable" and the probe's error as a JSON string.
  rpc::PageAnswer Health() {
    const ProbeResult db = probe_.Probe();
    std::string body = "{\"status\":\"";
    body += db.reachable ? "ok" : "unavailable";
    body += "\",\"database\":";
    body += db.reachable ? "true" : "false";
    body += ",\"uptime_seconds\":" + std::to_string(Uptime().count());
    if (!db.reachable) {
      body += ",\"error\":";
      rpc::AppendJsonString(body, db.error);
    }
    body += "}";
    return {db.reachable ? 200 : 503, "application/json; charset=UTF-8", std::move(body)};
  }

  // Takes a fresh figures snapshot only to read the process start time.
  std::chrono::seconds Uptime() const {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() -
                                                            ReadFigures().processStart);
  }

  StatusView Status() {
    StatusView view;
    view.version = environment_.version;
    view.instance = server_.settings().instance;
    view.figures = ReadFigures();
    view.uptime =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - view.figures.processStart);
    view.database = probe_.Probe();
    const auto now = rpc::SteadyClock::now();
    for (const auto& session : server_.sessions().List()) {
      SessionView item;
      item.id = rpc::ShownSessionId(session->id());
      item.address = session->address();
      item.age = std::chrono::duration_cast<std::chrono::seconds>(now - session->created);
      // lastActivity is an atomic count of steady-clock ticks; it is turned back into a time_point
      // to measure idle time.
      const rpc::SteadyClock::time_point last{rpc::SteadyClock::duration(session->lastActivity.load())};
      item.idle = std::chrono::duration_cast<std::chrono::seconds>(now - last);
      // A null pointer means the session has not called a method yet, and it is shown as empty.
      const char* method = session->lastMethod.load(std::memory_order_relaxed);
      item.lastMethod = method != nullptr ? method : "";
      view.sessions.push_back(std::move(item));
    }
    // Oldest sessions first.
    std::sort(view.sessions.begin(), view.sessions.end(), [](const auto& a, const auto& b) { return a.age > b.age; });
    const std::filesystem::path file = synclog::MonthlyLog(environment_.home).CurrentFile();
    view.logFile = file.filename().string();
    view.logLines = LogTail(file, 50);
    // With no process journal, journalOn stays false, so the page can tell "journal off" apart
    // from "journal empty".
    if (const std::shared_ptr<journal::Journal> uploads = journal::ProcessJournal()) {
      view.journalOn = true;
      view.uploads = uploads->Last(kUploadsShown);
    }
    return view;
  }

  const rpc::RpcServer& server_;
  OpsSettings settings_;
  PagesEnvironment environment_;
  DatabaseProbe probe_;
};

}  // namespace

// Counting follows settings.enabled before the early return, so turning the pages off also stops
// the counters.
std::shared_ptr<rpc::Pages> MakePages(const rpc::RpcServer& server, const OpsSettings& settings,
                                      PagesEnvironment environment) {
  SetCountingEnabled(settings.enabled);
  if (!settings.enabled) return nullptr;
  return std::make_shared<OpsPages>(server, settings, std::move(environment));
}

}  // namespace ops
