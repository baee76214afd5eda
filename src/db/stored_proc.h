#pragma once
// db::StoredProc: a stored procedure prepared by name, its parameters described by the database and
// set and read by position, 0 being the first.
//
//   db::StoredProc p(conn);
//   p.Prepare("PCK_GESTAO_WEB.P_GERA_PEDIDO");        // package.procedure, or a bare name
//   p.Set(0, db::Value::Text("C"));
//   p.Set(5, db::Value::Integer(0));
//   p.Execute();                                     // unset positions go as null
//   std::string code = db::RenderForDevice(p.Get(13));
//
// Values stay set between executions (as with FireDAC) until changed or ClearValues(). After
// Execute(), Get() of an output or input/output position is the value the procedure returned.
// Under the PostgreSQL dialect the call is "CALL pkg.proc(?,...)" (passed through the translator
// hook like every statement) and empty text is sent as null; Oracle gets "{CALL PKG.PROC(?,...)}".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/value.h"

namespace db {

enum class ParamDirection { kInput, kOutput, kInputOutput };

struct ProcParam {
  std::string name;  // upper case as described ("P_TIPO"), may be empty
  ParamDirection direction = ParamDirection::kInput;
  int sqlType = 0;  // ODBC SQL type
  std::uint64_t size = 0;
  int decimalDigits = 0;
  Value::Kind kind = Value::Kind::kText;
};

class StoredProc {
 public:
  explicit StoredProc(Connection& connection) : conn_(&connection) {}

  // Describes the procedure; throws db::Error when the database does not know it.
  void Prepare(std::string_view name);
  bool prepared() const { return prepared_; }
  const std::string& name() const { return name_; }

  std::size_t paramCount() const { return params_.size(); }
  const ProcParam& param(std::size_t position) const;

  void Set(std::size_t position, Value v);
  void SetText(std::size_t position, std::string text) { Set(position, Value::Text(std::move(text))); }
  void SetInteger(std::size_t position, std::int64_t v) { Set(position, Value::Integer(v)); }
  void SetFloat(std::size_t position, double v) { Set(position, Value::Float(v)); }
  void SetNull(std::size_t position) { Set(position, Value()); }
  const Value& Get(std::size_t position) const;
  void ClearValues();

  // Runs the procedure with the current values; reads the outputs back.
  void Execute();

  // The call text last sent ("CALL pck_x.p_y(?,?)").
  const std::string& sentText() const { return sentText_; }

 private:
  void CheckPosition(std::size_t position) const;

  Connection* conn_;
  bool prepared_ = false;
  std::string name_;
  std::string callName_;
  std::vector<ProcParam> params_;
  std::vector<Value> values_;
  std::string sentText_;
};

}  // namespace db
