#pragma once
// db::StatementRecorder: what the application asks of the ERP, as it asks it. While a recorder is
// alive, every statement of the application (Sql::kOracle: Query, Cursor, Connection::Execute) is
// recorded as built, before any translation, with the named parameters it binds, and every stored
// procedure call with its name and the value of each position (outputs as out, unset positions as
// null), in the order the database would receive them, across every connection of the process.
// Native statements (fixtures, the layer's own cursor and catalogue work) are not recorded.
//
//   db::StatementRecorder recorder;        // one at a time per process
//   ... run a remote call ...
//   std::vector<std::string> sent = recorder.Take();
//
// Off (no recorder alive) it costs one relaxed atomic load per statement: the layer is on the path
// of every remote call, so nothing else is done unless a test turns it on.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "db/stored_proc.h"

namespace db {

class StatementRecorder {
 public:
  StatementRecorder();  // starts recording; throws std::logic_error when another recorder is alive
  ~StatementRecorder();
  StatementRecorder(const StatementRecorder&) = delete;
  StatementRecorder& operator=(const StatementRecorder&) = delete;

  // The entries recorded since the start or the last Take(), oldest first; forgets them.
  std::vector<std::string> Take();
};

namespace recording {

extern std::atomic<bool> on;
inline bool Active() { return on.load(std::memory_order_relaxed); }

// The statement on one line: a line feed written \n, a carriage return \r, and a backslash that
// would read as one of those (or as such a backslash) doubled; everything else byte for byte.
std::string OneLine(std::string_view sql);

// An entry: the statement text (OneLine), then one line "  :NAME = <literal>" per named parameter it declares
// (in order of first occurrence; a parameter without a value reads "<missing>"). Text values of
// parameters and calls are written OneLine too.
void RecordStatement(std::string_view sql, const Params& params);
// What the layer calls for each statement it runs: records an application statement while recording.
inline void OnStatement(std::string_view sql, const Params& params, Sql mode) {
  if (mode == Sql::kOracle && Active()) RecordStatement(sql, params);
}
// An entry "CALL NAME(0 => <literal>, 1 => null, 2 => out, ...)".
void RecordCall(std::string_view name, const std::vector<ProcParam>& params, const std::vector<Value>& values);

// A value as an Oracle literal: null, 'text' (quotes doubled), a plain number,
// TO_DATE('dd/mm/yyyy hh24:mi:ss', 'DD/MM/YYYY HH24:MI:SS').
std::string Literal(const Value& v);

}  // namespace recording

}  // namespace db
