// One rule per Oracle built-in that PostgreSQL spells or evaluates differently. Helper functions
// named ora_* live in the stand-in schema (erp/05_oracle_compat.sql); functions orafce provides
// with Oracle's semantics (ADD_MONTHS, LAST_DAY, INSTR, SUBSTR with a start of 0
// or below) pass unchanged and resolve through the stand-in's search path.
#include "db/translator/functions.h"

#include <map>
#include <string_view>

#include "db/translator/errors.h"

namespace db::translator {
namespace {

using Rule = std::string (*)(Printer&, const Expr&);

void ExpectArgs(const Printer& p, const Expr& call, size_t min, size_t max) {
  if (call.starArg || call.args.size() < min || call.args.size() > max) {
    throw UnsupportedError("wrong number of arguments to " + call.names[0].text, p.sql());
  }
}

std::string ArgList(Printer& p, const Expr& call, size_t from = 0) {
  std::string out;
  for (size_t i = from; i < call.args.size(); ++i) out += (i > from ? ", " : "") + p.Expr(*call.args[i]);
  return out;
}

bool IsNullLiteral(const Expr& e) {
  return e.kind == ExprKind::kNull || (e.kind == ExprKind::kString && e.text.empty());
}

// A text function whose empty result Oracle reports as null.
template <const char* kName, size_t kMin, size_t kMax>
std::string EmptyAsNull(Printer& p, const Expr& call) {
  ExpectArgs(p, call, kMin, kMax);
  return "NULLIF(" + std::string(kName) + "(" + ArgList(p, call) + "), '')";
}

// NVL's result has the first argument's type. A number literal as the fallback is printed as an
// untyped literal so that PostgreSQL reads it in that type: NVL(text_value, 0) is legal in Oracle.
std::string Nvl(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 2, 2);
  const Expr& fallback = *call.args[1];
  const bool number =
      fallback.kind == ExprKind::kNumber ||
      (fallback.kind == ExprKind::kUnary && fallback.text == "-" && fallback.args[0]->kind == ExprKind::kNumber);
  return "COALESCE(" + p.Expr(*call.args[0]) + ", " +
         (number ? Quote(fallback.kind == ExprKind::kNumber ? fallback.text : "-" + fallback.args[0]->text)
                 : p.Expr(fallback)) +
         ")";
}

std::string Nvl2(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 3, 3);
  return "CASE WHEN " + p.Operand(*call.args[0]) + " IS NOT NULL THEN " + p.Expr(*call.args[1]) + " ELSE " +
         p.Expr(*call.args[2]) + " END";
}

// DECODE compares with null-equals-null semantics and returns the default (or null) otherwise.
std::string Decode(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 3, 1000);
  const size_t n = call.args.size();
  const bool hasDefault = (n - 1) % 2 == 1;
  const size_t pairsEnd = hasDefault ? n - 1 : n;
  bool allLiterals = true;
  for (size_t i = 1; i + 1 < pairsEnd; i += 2) {
    const Expr& search = *call.args[i];
    allLiterals =
        allLiterals && !IsNullLiteral(search) && (search.kind == ExprKind::kNumber || search.kind == ExprKind::kString);
  }
  std::string out = "CASE";
  if (allLiterals) {
    out += " " + p.Expr(*call.args[0]);
    for (size_t i = 1; i + 1 < pairsEnd; i += 2) {
      out += " WHEN " + p.Expr(*call.args[i]) + " THEN " + p.Expr(*call.args[i + 1]);
    }
  } else {
    const std::string subject = p.Operand(*call.args[0]);
    for (size_t i = 1; i + 1 < pairsEnd; i += 2) {
      const Expr& search = *call.args[i];
      out += IsNullLiteral(search) ? " WHEN " + subject + " IS NULL"
                                   : " WHEN " + subject + " IS NOT DISTINCT FROM " + p.Operand(search);
      out += " THEN " + p.Expr(*call.args[i + 1]);
    }
  }
  if (hasDefault) out += " ELSE " + p.Expr(*call.args.back());
  return out + " END";
}

// Oracle's GREATEST and LEAST are null when any argument is; PostgreSQL's skip nulls.
std::string NullStrictExtreme(Printer& p, const Expr& call, const char* name) {
  ExpectArgs(p, call, 1, 1000);
  std::string anyNull;
  for (size_t i = 0; i < call.args.size(); ++i) {
    anyNull += (i ? " OR " : "") + p.Operand(*call.args[i]) + " IS NULL";
  }
  return "CASE WHEN " + anyNull + " THEN NULL ELSE " + name + "(" + ArgList(p, call) + ") END";
}
std::string Greatest(Printer& p, const Expr& call) { return NullStrictExtreme(p, call, "GREATEST"); }
std::string Least(Printer& p, const Expr& call) { return NullStrictExtreme(p, call, "LEAST"); }

std::string ToDate(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 1, 3);
  // Without a mask Oracle reads the session's date format, DD/MM/RR in Brazil. ora_to_date reads
  // the RR and RRRR year masks.
  const std::string mask = call.args.size() >= 2 ? p.Expr(*call.args[1]) : "'DD/MM/RR'";
  return "ora_to_date(" + p.Expr(*call.args[0]) + ", " + mask + ")";
}

std::string ToChar(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 1, 3);
  if (call.args.size() == 1) return "ora_to_char(" + p.Expr(*call.args[0]) + ")";
  return "ora_to_char(" + p.Expr(*call.args[0]) + ", " + p.Expr(*call.args[1]) + ")";
}

std::string ToNumber(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 1, 3);
  if (call.args.size() == 1) return "ora_to_number(" + p.Expr(*call.args[0]) + ")";
  return "ora_to_number(" + p.Expr(*call.args[0]) + ", " + p.Expr(*call.args[1]) + ")";
}

std::string Replace(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 2, 3);
  // Oracle removes the searched text when the replacement is missing or null.
  const std::string replacement =
      call.args.size() == 3 && !IsNullLiteral(*call.args[2]) ? "COALESCE(" + p.Expr(*call.args[2]) + ", '')" : "''";
  return "NULLIF(REPLACE(" + p.Expr(*call.args[0]) + ", " + p.Expr(*call.args[1]) + ", " + replacement + "), '')";
}

// Oracle's CONCAT is the two-argument ||.
std::string Concat(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 2, 2);
  std::string out = "NULLIF(CONCAT(";
  for (size_t i = 0; i < 2; ++i) out += (i ? ", " : "") + std::string("ora_text(") + p.Expr(*call.args[i]) + ")";
  return out + "), '')";
}

std::string Length(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 1, 1);
  return "LENGTH(ora_text(" + p.Expr(*call.args[0]) + "))";
}

std::string Chr(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 1, 1);
  if (call.args[0]->kind == ExprKind::kNumber) return "CHR(" + p.Expr(*call.args[0]) + ")";
  return "CHR(CAST(" + p.Expr(*call.args[0]) + " AS INTEGER))";
}

// TRUNC of a date stays a date (orafce's would give a timestamp, and timestamp - timestamp an
// interval instead of Oracle's number of days).
std::string Trunc(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 1, 2);
  return "ora_trunc(" + ArgList(p, call) + ")";
}

std::string Listagg(Printer& p, const Expr& call) {
  ExpectArgs(p, call, 1, 2);
  if (call.over) throw UnsupportedError("LISTAGG ... OVER is not supported", p.sql());
  std::string out = "NULLIF(STRING_AGG(ora_text(" + p.Expr(*call.args[0]) + "), ";
  out += call.args.size() == 2 ? p.Expr(*call.args[1]) : "''";
  if (!call.withinGroup.empty()) {
    out += " ORDER BY ";
    for (size_t i = 0; i < call.withinGroup.size(); ++i) {
      const OrderItem& o = call.withinGroup[i];
      out += (i ? ", " : "") + p.Expr(*o.expr);
      if (!o.direction.empty()) out += " " + o.direction;
      if (!o.nulls.empty()) out += " " + o.nulls;
    }
  }
  return out + "), '')";
}

constexpr char kSubstr[] = "SUBSTR";
constexpr char kTrim[] = "TRIM";
constexpr char kLtrim[] = "LTRIM";
constexpr char kRtrim[] = "RTRIM";
constexpr char kLpad[] = "LPAD";
constexpr char kRpad[] = "RPAD";
constexpr char kTranslate[] = "TRANSLATE";

const std::map<std::string, Rule, std::less<>>& Rules() {
  static const std::map<std::string, Rule, std::less<>> rules = {
      {"NVL", Nvl},
      {"NVL2", Nvl2},
      {"DECODE", Decode},
      {"GREATEST", Greatest},
      {"LEAST", Least},
      {"TO_DATE", ToDate},
      {"TO_CHAR", ToChar},
      {"TO_NUMBER", ToNumber},
      {"SUBSTR", EmptyAsNull<kSubstr, 2, 3>},
      {"TRUNC", Trunc},
      {"TRIM", EmptyAsNull<kTrim, 1, 1>},
      {"LTRIM", EmptyAsNull<kLtrim, 1, 2>},
      {"RTRIM", EmptyAsNull<kRtrim, 1, 2>},
      {"LPAD", EmptyAsNull<kLpad, 2, 3>},
      {"RPAD", EmptyAsNull<kRpad, 2, 3>},
      {"TRANSLATE", EmptyAsNull<kTranslate, 3, 3>},
      {"REPLACE", Replace},
      {"CONCAT", Concat},
      {"LENGTH", Length},
      {"CHR", Chr},
      {"LISTAGG", Listagg},
  };
  return rules;
}

}  // namespace

bool PrintOracleFunction(Printer& printer, const Expr& call, std::string& out) {
  if (call.names.size() != 1 || call.names[0].quoted) return false;
  const auto& rules = Rules();
  const auto it = rules.find(call.names[0].text);
  if (it == rules.end()) return false;
  if (call.over && it->first != "LISTAGG") return false;
  for (const std::string& name : call.argNames) {
    if (!name.empty()) throw UnsupportedError("named arguments to " + it->first, printer.sql());
  }
  out = it->second(printer, call);
  return true;
}

std::string PostgresType(const std::string& oracleType) {
  const size_t paren = oracleType.find('(');
  const std::string base = oracleType.substr(0, paren);
  const std::string size = paren == std::string::npos ? "" : oracleType.substr(paren);
  if (base == "VARCHAR2" || base == "NVARCHAR2") return "VARCHAR" + size;
  if (base == "NUMBER") return "NUMERIC" + size;
  if (base == "DATE") return "TIMESTAMP(0)";
  if (base == "CLOB") return "TEXT";
  return oracleType;
}

}  // namespace db::translator
