/*
 * Records application statements and procedure calls as readable text entries in one process-wide
 * list, guarded by a mutex, while the on flag is set. A StatementRecorder sets the flag when it is
 * built and refuses a second recorder. Take drains the list, and the destructor clears the flag
 * and drops what is left. OneLine and Literal render text and values; RecordStatement and
 * RecordCall each build one entry and pass it to Add.
 */
#include "db/statement_recorder.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "db/sql_text.h"

namespace db {

namespace recording {

std::atomic<bool> on{false};

namespace {

std::mutex entriesMutex;
std::vector<std::string> entries;

void Add(std::string entry) {
  std::lock_guard<std::mutex> lock(entriesMutex);
  // The flag is checked again under the lock, so an entry from a call that saw the flag on just
  // before a recorder ended is dropped instead of reaching the next recorder's list.
  if (on.load(std::memory_order_relaxed)) entries.push_back(std::move(entry));
}

}  // namespace

std::string OneLine(std::string_view sql) {
  std::string line;
  line.reserve(sql.size());
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      line.push_back(c);
      const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
      // A real backslash before n, r or another backslash is doubled: C:\new becomes C:\\new,
      // which cannot be read as the line feed written \n.
      if (c == '\\' && (next == 'n' || next == 'r' || next == '\\')) line.push_back('\\');
    }
  }
  return line;
}

std::string Literal(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kNull:
      return "null";
    case Value::Kind::kText:
      return QuotedStr(OneLine(v.text()));
    case Value::Kind::kNumber:
      // Numbers are written as their stored text, without quotes.
      return v.number();
    case Value::Kind::kDateTime: {
      const DateTime& d = v.datetime();
      char buf[96];
      // Day first, in the same order as the DD/MM/YYYY format mask that follows.
      std::snprintf(buf, sizeof buf, "TO_DATE('%02d/%02d/%04d %02d:%02d:%02d', 'DD/MM/YYYY HH24:MI:SS')", d.day,
                    d.month, d.year, d.hour, d.minute, d.second);
      return buf;
    }
  }
  return "null";
}

void RecordStatement(std::string_view sql, const Params& params) {
  std::string entry = OneLine(sql);
  // ParamNames gives each name once, in order of first occurrence, so a repeated :COD produces one
  // line.
  for (const std::string& name : ParamNames(sql)) {
    const Value* v = params.Find(name);
    entry += "\n  :" + name + " = " + (v ? Literal(*v) : std::string("<missing>"));
  }
  Add(std::move(entry));
}

void RecordCall(std::string_view name, const std::vector<ProcParam>& params, const std::vector<Value>& values) {
  std::string entry = "CALL " + std::string(name) + "(";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i) entry += ", ";
    entry += std::to_string(i) + " => ";
    // Output positions show out instead of their current value; values is indexed alongside
    // params, so both vectors must have the same length.
    entry += params[i].direction == ParamDirection::kOutput ? std::string("out") : Literal(values[i]);
  }
  entry += ")";
  Add(std::move(entry));
}

}  // namespace recording

StatementRecorder::StatementRecorder() {
  std::lock_guard<std::mutex> lock(recording::entriesMutex);
  // exchange sets the flag and returns its old value in one step under the mutex, so two recorders
  // cannot both start; entries left from earlier are dropped.
  if (recording::on.exchange(true)) throw std::logic_error("a statement recorder is already recording");
  recording::entries.clear();
}

StatementRecorder::~StatementRecorder() {
  std::lock_guard<std::mutex> lock(recording::entriesMutex);
  // The flag is cleared under the same lock that Add takes, so nothing is added after this point.
  recording::on.store(false);
  recording::entries.clear();
}

std::vector<std::string> StatementRecorder::Take() {
  std::lock_guard<std::mutex> lock(recording::entriesMutex);
  // Hands over the whole list and leaves an empty one in its place.
  return std::exchange(recording::entries, {});
}

}  // namespace db
