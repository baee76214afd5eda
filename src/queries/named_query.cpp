// The RetornaSelect frame: building a named statement, the read-only rule and the produced answer.
#include "queries/named_query.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "db/cursor.h"
#include "db/sql_text.h"
#include "db/transaction.h"
#include "db/translator/lexer.h"
#include "queries/data_set_json.h"
#include "session/methods.h"
#include "session/server_methods.h"
#include "utility/utility_methods.h"

namespace queries {
namespace {

// The text "NULL" stands for an empty value.
std::string Emptied(const std::string& text) { return text == "NULL" ? std::string() : text; }

// What an answer keeps while it is written; the cursor closes before the transaction ends.
struct OpenAnswer {
  // transaction is declared before cursor, so it is built first and destroyed last.
  explicit OpenAnswer(db::Connection& connection) : transaction(connection), cursor(connection) {}
  db::Transaction transaction;
  db::Cursor cursor;
};

// Pieces are handed on in blocks of about this size rather than row by row.
constexpr std::size_t kPieceBytes = 32 * 1024;

}  // namespace

QueryArgs QueryArgs::FromCall(const rpc::Call& call) {
  // vTipo is not passed through Emptied, so a vTipo of "NULL" stays as is and is looked up by that
  // text.
  return {call.Text("vTipo"),
          Emptied(call.Text("vWhere")),
          Emptied(call.Text("vOperador")),
          Emptied(call.Text("vOutrasInformacoes")),
          Emptied(call.Text("vOutrasInformacoes2")),
          Emptied(call.Text("vOutrasInformacoes3"))};
}

// Only the four device arguments are reachable by name; vTipo and vWhere belong to the frame and
// throw.
const std::string& QueryArgs::Get(std::string_view name) const {
  if (name == "vOperador") return vOperador;
  if (name == "vOutrasInformacoes") return vOutrasInformacoes;
  if (name == "vOutrasInformacoes2") return vOutrasInformacoes2;
  if (name == "vOutrasInformacoes3") return vOutrasInformacoes3;
  throw std::logic_error("RetornaSelect has no argument " + std::string(name) + " for a named statement");
}

const NamedQuery* FindNamedQuery(std::string_view vTipo) {
  // Linear scan in catalogue order, so the first entry with an exactly equal name is the one
  // returned.
  for (const NamedQuery& query : Catalogue()) {
    if (query.name == vTipo) return &query;
  }
  return nullptr;
}

std::string BuildStatement(const QueryArgs& args, const std::function<std::string(std::string_view)>& parameter) {
  std::string sql;
  // For an unknown name no fragments are added and vWhere alone becomes the statement.
  if (const NamedQuery* query = FindNamedQuery(args.vTipo)) {
    const lists::FragmentValues values{
        .value = [&args](std::string_view name) -> const std::string& { return args.Get(name); },
        .parameter = parameter};
    lists::AppendFragments(query->fragments, values, sql);
  }
  // vWhere is appended with no separator, so any needed leading space must come from the device's
  // text.
  sql += args.vWhere;
  return sql;
}

void CheckReadOnlyStatement(std::string_view statement) {
  std::vector<db::translator::Token> tokens;
  try {
    // Tokenizer failures are turned into a CallError that carries the tokenizer's message.
    tokens = db::translator::Tokenize(statement);
  } catch (const std::exception& e) {
    throw rpc::CallError(std::string("RetornaSelect: instrução inválida: ") + e.what());
  }
  // An empty token list or one holding only the end token counts as an empty statement.
  if (tokens.empty() || tokens.front().kind == db::translator::TokenKind::kEnd) {
    throw rpc::CallError("RetornaSelect: a instrução está vazia.");
  }
  for (const db::translator::Token& token : tokens) {
    // A ";" symbol anywhere, even a trailing one, is refused.
    if (token.kind == db::translator::TokenKind::kSymbol && token.text == ";") {
      throw rpc::CallError("RetornaSelect: apenas uma instrução é aceita.");
    }
  }
  const db::translator::Token& first = tokens.front();
  using db::translator::TokenKind;
  // Only the first token is checked: it must be the word SELECT or WITH, or an opening
  // parenthesis.
  const bool query = (first.kind == TokenKind::kWord && (first.text == "SELECT" || first.text == "WITH")) ||
                     (first.kind == TokenKind::kSymbol && first.text == "(");
  if (!query) throw rpc::CallError("RetornaSelect: apenas consultas (SELECT) são aceitas.");
}

rpc::Result RetornaSelect(session::TServerMethods1& module, const rpc::Call& call) {
  // QSQL is closed before anything else runs.
  module.QSQL.Close();
  const QueryArgs args = QueryArgs::FromCall(call);
  const std::string statement =
      BuildStatement(args, [&module](std::string_view key) { return utility::Checa_Parametro(module, key, false); });
  // Logged before the read-only check, so refused statements are logged too.
  module.P_Gera_Log("RetornaSelect - " + args.vTipo);
  CheckReadOnlyStatement(statement);

  db::Connection& connection = module.FDConnection();
  // The answer opens its own transaction and rolls it back at the end, so an already open one is
  // refused rather than joined.
  if (connection.inTransaction()) {
    throw rpc::CallError("RetornaSelect: há uma transação aberta nesta sessão; a consulta não foi executada.");
  }
  // Shared ownership lets the producer below keep the transaction and cursor alive after this
  // function returns.
  auto answer = std::make_shared<OpenAnswer>(connection);
  // Issued after the OpenAnswer's transaction is created so that it applies to that transaction.
  connection.ExecuteNative("SET TRANSACTION READ ONLY");
  // Opened here, not in the producer, so execution errors are thrown before any answer text is
  // written.
  answer->cursor.Open(statement);

  return rpc::Result::ProducedDataSets([answer](rpc::JsonStyle style, const rpc::JsonSink& sink) {
    DataSetJson json(answer->cursor.columns(), style);
    std::string piece = json.Head();
    std::vector<db::Value> row;
    while (answer->cursor.Next(row)) {
      json.AppendRow(row, piece);
      // Checked only after a whole row, so a piece can exceed 32768 bytes by up to one row.
      if (piece.size() >= kPieceBytes) {
        sink(piece);
        piece.clear();
      }
    }
    // The tail always joins the last piece; with no rows, Head and Tail go out in a single sink
    // call.
    piece += DataSetJson::Tail();
    sink(piece);
    // The cursor closes before the rollback ends the read-only transaction; nothing is committed.
    answer->cursor.Close();
    answer->transaction.Rollback();
  });
}

void RegisterQueriesMethods(rpc::Registry& registry) {
  session::Publish(registry, "RetornaSelect",
                   [](session::TServerMethods1& module, rpc::Call& call) { return RetornaSelect(module, call); });
}

}  // namespace queries
