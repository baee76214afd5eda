// /status: one HTML page (no script, no external file or font) that refreshes itself every five
// seconds, with the calls per minute of the last hour as an inline SVG chart drawn here.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include <rapidjson/document.h>

#include "log/monthly_log.h"
#include "ops/pages.h"

namespace ops {
namespace {

// Escapes the five characters that matter in HTML text and quoted attributes. RenderStatus passes
// every value that comes from sessions, the database, the journal, errors or the log through it.
std::string Html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Negative spans clamp to zero, and the two or three largest units are shown. For example, 93784 s
// gives "1d 02h03m", 3725 s gives "1h02m05s" and 65 s gives "1m05s".
std::string Duration(std::chrono::seconds span) {
  long long s = std::max<long long>(0, span.count());
  const long long days = s / 86400, hours = s % 86400 / 3600, minutes = s % 3600 / 60, seconds = s % 60;
  char text[64];
  if (days > 0)
    std::snprintf(text, sizeof text, "%lldd %02lldh%02lldm", days, hours, minutes);
  else if (hours > 0)
    std::snprintf(text, sizeof text, "%lldh%02lldm%02llds", hours, minutes, seconds);
  else
    std::snprintf(text, sizeof text, "%lldm%02llds", minutes, seconds);
  return text;
}

// Converts nanoseconds to milliseconds with one decimal: 2345678 gives "2.3 ms".
std::string Millis(double nanos) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", nanos / 1e6);
  return text;
}

// Draws the per-minute counts in a fixed 600x140 viewBox that CSS scales, with one bar per kept
// minute. The last element is the current minute ("0 min" ago) and the first is the oldest.
std::string Chart(const std::array<std::uint64_t, kMinutesKept>& perMinute) {
  constexpr int kWidth = 600, kHeight = 140, kLeft = 34, kBottom = 18, kTop = 8;
  // The peak is at least 1, so an hour with no calls draws zero-height bars instead of dividing by
  // zero.
  const std::uint64_t peak = std::max<std::uint64_t>(1, *std::max_element(perMinute.begin(), perMinute.end()));
  const double barWidth = static_cast<double>(kWidth - kLeft) / kMinutesKept;
  const double plotHeight = kHeight - kBottom - kTop;
  std::string svg = "<svg id=\"grafico\" viewBox=\"0 0 " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
                    "\" role=\"img\" aria-label=\"Chamadas por minuto na última hora\" "
                    "xmlns=\"http://www.w3.org/2000/svg\">";
  char piece[256];
  std::snprintf(piece, sizeof piece,
                "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" class=\"eixo\"/>"
                "<text x=\"%d\" y=\"%d\" class=\"rotulo\" text-anchor=\"end\">%llu</text>"
                "<text x=\"%d\" y=\"%d\" class=\"rotulo\" text-anchor=\"end\">0</text>",
                kLeft, kHeight - kBottom, kWidth, kHeight - kBottom, kLeft - 4, kTop + 10,
                static_cast<unsigned long long>(peak), kLeft - 4, kHeight - kBottom);
  svg += piece;
  for (std::size_t i = 0; i < perMinute.size(); ++i) {
    // Bars scale against the busiest minute. With peak 40, a minute with 10 calls is 114 * 10 / 40
    // = 28.5 units tall, where 114 is 140 - 18 - 8.
    const double height = plotHeight * static_cast<double>(perMinute[i]) / static_cast<double>(peak);
    std::snprintf(piece, sizeof piece,
                  "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" class=\"barra\">"
                  "<title>%llu chamadas há %zu min</title></rect>",
                  kLeft + i * barWidth + 1, kHeight - kBottom - height, barWidth - 2, height,
                  static_cast<unsigned long long>(perMinute[i]), perMinute.size() - 1 - i);
    svg += piece;
  }
  std::snprintf(piece, sizeof piece,
                "<text x=\"%d\" y=\"%d\" class=\"rotulo\">-60 min</text>"
                "<text x=\"%d\" y=\"%d\" class=\"rotulo\" text-anchor=\"end\">agora</text>",
                kLeft, kHeight - 4, kWidth, kHeight - 4);
  svg += piece;
  return svg + "</svg>";
}

// The text of an {"error":"..."} answer; the answer itself when it is something else.
std::string ErrorText(const std::string& answer) {
  // Returns the first string-valued member whatever its name. {"error":"x"} gives "x", while plain
  // text or {"code":5} is returned whole.
  rapidjson::Document document;
  document.Parse(answer.c_str(), answer.size());
  if (!document.HasParseError() && document.IsObject()) {
    for (const auto& member : document.GetObject())
      if (member.value.IsString()) return std::string(member.value.GetString(), member.value.GetStringLength());
  }
  return answer;
}

// Uses the log's timestamp format, so times on the page read like the log lines shown below them.
std::string LocalTime(std::chrono::system_clock::time_point moment) { return synclog::FormatTimestamp(moment); }

// The classes ok, falha, barra, eixo, rotulo and vazio are the ones RenderStatus and Chart put on
// their elements.
constexpr std::string_view kStyle = R"(
body{font-family:system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;margin:0;padding:12px;background:#f4f6f8;color:#1d2733}
h1{font-size:1.3em;margin:0 0 8px}
h2{font-size:1.05em;margin:0 0 8px;color:#34495e}
section{background:#fff;border-radius:8px;padding:12px;margin:0 0 12px;box-shadow:0 1px 3px rgba(0,0,0,.12);overflow-x:auto}
table{border-collapse:collapse;width:100%;font-size:.9em}
th,td{text-align:left;padding:4px 6px;border-bottom:1px solid #e3e7eb;vertical-align:top}
td{overflow-wrap:anywhere}
@media (max-width:520px){body{padding:6px}section{padding:8px}table{font-size:.8em}th,td{padding:3px 3px}}
.ok{color:#1e7e34;font-weight:bold}.falha{color:#c0392b;font-weight:bold}
.barra{fill:#2e86de}.eixo{stroke:#8a97a6}.rotulo{font-size:11px;fill:#5d6d7e;font-family:sans-serif}
svg{width:100%;max-width:720px;height:auto}
pre{font-size:.78em;white-space:pre-wrap;word-break:break-all;margin:0}
.vazio{color:#7f8c8d}
)";

}  // namespace

// Reads at most the last 256 KiB, drops the first partial line when the read began mid-file, and
// splits on '\n', removing a trailing '\r'. A final "\n" adds no empty line, because the loop
// stops once start reaches the end.
std::vector<std::string> LogTail(const std::filesystem::path& file, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  // Lines are short (at most a few kilobytes): the last 256 KiB hold the last lines.
  constexpr std::streamoff kTailBytes = 256 << 10;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // from is 0 for files of 256 KiB (262144 bytes) or less, and then the whole file is read.
  const std::streamoff from = std::max<std::streamoff>(0, size - kTailBytes);
  in.seekg(from);
  std::string text(static_cast<std::size_t>(size - from), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Shrinks the buffer to the bytes actually read, in case the read stopped short.
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::vector<std::string> lines;
  std::size_t start = 0;
  // If the chunk holds no '\n' at all it is one cut line, and the result is empty.
  if (from > 0) start = text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1;  // a cut line
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // Keeps the last count lines; a count of 0 gives an empty result.
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
  return lines;
}

// Builds the page in fixed section order. The refresh meta makes the browser request /status again
// every five seconds, so each view gathers fresh figures.
std::string RenderStatus(const StatusView& view) {
  std::string out;
  out +=
      "<!DOCTYPE html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<meta http-equiv=\"refresh\" content=\"5\"><title>sync_service: situação</title><style>";
  out += kStyle;
  out += "</style></head><body><h1>sync_service</h1>";

  out += "<section id=\"servidor\"><h2>Servidor</h2><table>";
  out += "<tr><th>Versão</th><td>" + Html(view.version) + "</td></tr>";
  // Shown only when the instance has a tag.
  if (!view.instance.empty()) out += "<tr><th>Instância</th><td>" + Html(view.instance) + "</td></tr>";
  out += "<tr><th>No ar há</th><td>" + Duration(view.uptime) + "</td></tr>";
  out += "<tr><th>Desde</th><td>" + LocalTime(view.figures.processStart) + "</td></tr>";
  out += "</table></section>";

  const ProbeResult& db = view.database;
  out += "<section id=\"banco\"><h2>Banco de dados</h2><table>";
  out += std::string("<tr><th>Situação</th><td class=\"") +
         (db.reachable ? "ok\">alcançável" : "falha\">inalcançável") + "</td></tr>";
  out += "<tr><th>Driver</th><td>" + Html(db.driver) + "</td></tr>";
  out += "<tr><th>SGBD</th><td>" + Html(db.dbms) + "</td></tr>";
  out += "<tr><th>Dialeto</th><td>" + Html(db.dialect) + "</td></tr>";
  out += "<tr><th>Banco</th><td>" + Html(db.database) + "</td></tr>";
  out += "<tr><th>Conexões abertas</th><td>" + std::to_string(view.figures.databaseConnections) + "</td></tr>";
  // Shown only when the database was unreachable.
  if (!db.reachable) out += "<tr><th>Erro</th><td>" + Html(db.error) + "</td></tr>";
  out += "</table>";
  const metrics::PoolFigures& pool = view.figures.pool;
  out += "<h3>Conexões das sessões</h3><table id=\"conexoes-sessoes\">";
  out += "<tr><th>Abertas</th><td>" + std::to_string(pool.open) + "</td></tr>";
  out += "<tr><th>Em uso</th><td>" + std::to_string(pool.inUse) + "</td></tr>";
  out += "<tr><th>Presas a transações abertas</th><td>" + std::to_string(pool.pinned) + "</td></tr>";
  out += "<tr><th>Chamadas esperando agora</th><td>" + std::to_string(pool.waiting) + "</td></tr>";
  out += "<tr><th>Esperas</th><td>" + std::to_string(pool.waits) + " (" +
         Millis(static_cast<double>(pool.waitNanos)) + " no total)</td></tr>";
  out += "<tr><th>Esperas esgotadas (503)</th><td>" + std::to_string(pool.timeouts) + "</td></tr>";
  out += "</table></section>";

  out += "<section id=\"sessoes\"><h2>Sessões abertas (" + std::to_string(view.sessions.size()) + ")</h2>";
  out += "<p id=\"encerradas-por-limite\">Sessões ociosas encerradas por limite de sessões: " +
         std::to_string(view.figures.sessionsEvicted) + "</p>";
  if (view.sessions.empty()) {
    out += "<p class=\"vazio\">Nenhuma sessão aberta.</p>";
  } else {
    out += "<table><tr><th>Sessão</th><th>Endereço</th><th>Idade</th><th>Ociosa</th><th>Último método</th></tr>";
    for (const SessionView& session : view.sessions) {
      // The "…" marks that the id is only a prefix.
      out += "<tr><td>" + Html(session.id) + "…</td><td>" + Html(session.address) + "</td><td>" +
             Duration(session.age) + "</td><td>" + Duration(session.idle) + "</td><td>" + Html(session.lastMethod) +
             "</td></tr>";
    }
    out += "</table>";
  }
  out += "</section>";

  // The sum of the kept minutes is the total shown in the chart heading.
  std::uint64_t lastHour = 0;
  for (std::uint64_t calls : view.figures.callsPerMinute) lastHour += calls;
  out += "<section id=\"chamadas\"><h2>Chamadas por minuto na última hora (" + std::to_string(lastHour) +
         " no total)</h2>" + Chart(view.figures.callsPerMinute) + "</section>";

  std::vector<MethodFigures> slowest;
  // Methods with no calls are left out, which also keeps mean from dividing by zero.
  for (const MethodFigures& method : view.figures.methods)
    if (method.calls[0] + method.calls[1] > 0) slowest.push_back(method);
  // Mean time per call: for example, sumNanos 30000000 over 3 calls gives "10.0 ms".
  const auto mean = [](const MethodFigures& m) {
    return static_cast<double>(m.sumNanos) / static_cast<double>(m.calls[0] + m.calls[1]);
  };
  std::sort(slowest.begin(), slowest.end(), [&](const auto& a, const auto& b) { return mean(a) > mean(b); });
  // Only the ten slowest by mean are listed.
  if (slowest.size() > 10) slowest.resize(10);
  out += "<section id=\"lentos\"><h2>Métodos mais lentos</h2>";
  if (slowest.empty()) {
    out += "<p class=\"vazio\">Nenhuma chamada ainda.</p>";
  } else {
    out += "<table><tr><th>Método</th><th>Chamadas</th><th>Erros</th><th>Média</th><th>Máximo</th></tr>";
    for (const MethodFigures& method : slowest) {
      out += "<tr><td>" + Html(MethodName(method.index)) + "</td><td>" + std::to_string(method.total()) + "</td><td>" +
             std::to_string(method.calls[1]) + "</td><td>" + Millis(mean(method)) + "</td><td>" +
             Millis(static_cast<double>(method.maxNanos)) + "</td></tr>";
    }
    out += "</table>";
  }
  out += "</section>";

  out += "<section id=\"erros\"><h2>Últimos erros</h2>";
  if (view.figures.lastErrors.empty()) {
    out += "<p class=\"vazio\">Nenhum erro desde o início.</p>";
  } else {
    out += "<table><tr><th>Quando</th><th>Método</th><th>Mensagem</th></tr>";
    for (const ErrorEntry& error : view.figures.lastErrors) {
      out += "<tr><td>" + LocalTime(error.when) + "</td><td>" + Html(error.method) + "</td><td>" +
             Html(MaskSecrets(ErrorText(error.message))) + "</td></tr>";
    }
    out += "</table>";
  }
  out += "</section>";

  out += "<section id=\"envios\"><h2>Últimos envios</h2>";
  if (!view.journalOn) {
    out += "<p class=\"vazio\">Diário de envios desligado.</p>";
  } else if (view.uploads.empty()) {
    out += "<p class=\"vazio\">Nenhum envio no diário.</p>";
  } else {
    // The id is what `sync_service --home PASTA journal show|resend ID` takes.
    out += "<table><tr><th>Id</th><th>Quando</th><th>Método</th><th>Operador</th><th>Resultado</th><th>Erro</th></tr>";
    for (const journal::Row& row : view.uploads) {
      // Committed and replayed rows are green, running rows have no class, and every other outcome
      // is red.
      const bool good = row.outcome == journal::Outcome::kCommitted || row.outcome == journal::Outcome::kReplayed;
      const bool bad = row.outcome != journal::Outcome::kRunning && !good;
      out += "<tr><td>" + std::to_string(row.id) + "</td><td>" + LocalTime(row.started) + "</td><td>" +
             Html(row.method) + "</td><td>" + Html(row.operatorCode) + "</td><td" +
             (good  ? " class=\"ok\""
              : bad ? " class=\"falha\""
                    : "") +
             ">" + std::string(journal::OutcomeName(row.outcome)) + "</td><td>" + Html(MaskSecrets(row.error)) +
             "</td></tr>";
    }
    out += "</table>";
  }
  out += "</section>";

  out += "<section id=\"log\"><h2>Últimas " + std::to_string(view.logLines.size()) + " linhas do log (" +
         Html(view.logFile) + ")</h2><pre>";
  // Each line is masked and escaped; the pre element keeps the line breaks.
  for (const std::string& line : view.logLines) out += Html(MaskSecrets(line)) + "\n";
  out += "</pre></section></body></html>";
  return out;
}

}  // namespace ops
