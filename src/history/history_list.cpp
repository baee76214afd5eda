// The history lists: GetListaHistorico_Pedido (the latest documents of the operator's clients with
// their products, recording the page's documents in the session table) and GetListaHistorico_Itens
// (the delivery state of the recorded documents' products), with their JSON wrappers, and the
// registration of the order history.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "db/query.h"
#include "db/value.h"
#include "history/history_fragments.h"
#include "history/history_methods.h"
#include "history/history_queries.h"
#include "lists/list_methods.h"
#include "session/server_methods.h"
#include "transfer/schema.h"
#include "utility/utility_methods.h"

namespace history {

using lists::Fragment;

namespace {

// The TIPO texts the history rows carry. They are compared byte for byte with the recorded kinds,
// including accents and case.
constexpr std::string_view kCotacao = "Cotação";
constexpr std::string_view kOrcamento = "Orçamento";
constexpr std::string_view kVendaBalcao = "Venda balcão";

// A row's money columns as the list shows them.
void SetMoney(const db::Query& query, std::size_t row, std::string_view column, transfer::TextField field,
              transfer::Record& element) {
  // Reads the column as a number and stores its MoneyText form, so 1234.5 becomes "1.234,50".
  element.Set(field, MoneyText(db::AsFloat(query.at(row, column))));
}

// The values a statement of one document splices: the document's columns by name, and the
// integration parameter read once for the call.
class DocumentValues {
 public:
  // Holds the values by name together with the integration parameter, so one object answers both
  // kinds of lookup that AppendFragments makes.
  DocumentValues(std::vector<std::pair<std::string_view, std::string>> values, std::string integration)
      : values_(std::move(values)), integration_(std::move(integration)) {}

  lists::FragmentValues values() const {
    // Looks the name up in a linear scan of a few pairs. A name that was not supplied throws
    // instead of splicing nothing. The lambdas capture `this`, so the returned FragmentValues must
    // be used while this object lives, as both callers do on the very next line.
    return {.value = [this](std::string_view name) -> const std::string& {
              for (const auto& [key, value] : values_) {
                if (key == name) return value;
              }
              throw std::logic_error("history statement names a value it does not have: " + std::string(name));
            },
            .parameter =
                [this](std::string_view key) {
                  // Only the integration parameter can be asked for; any other key throws.
                  if (key != kIntegrationParameter) throw std::logic_error("history statement reads another parameter");
                  return integration_;
                }};
  }

 private:
  std::vector<std::pair<std::string_view, std::string>> values_;
  std::string integration_;
};

// The products of one history row: by the row's kind (TIPO), code (CODIGO) and invoice (NR_NOTA).
// A kind without a statement of its own (an invoiced quotation with the integration parameter "S")
// builds nothing: the document is listed without products.
const std::vector<Fragment>& ProductStatement() {
  // Built once, with the value names TIPO, CODIGO and NR_NOTA that AddProducts supplies. The empty
  // `noBody` makes kinds without a statement of their own give an empty statement.
  static const std::vector<Fragment> statement = DocumentItems("TIPO", "CODIGO", "NR_NOTA", {});
  return statement;
}

// Session state that keeps one product query alive between rows and between calls.
struct ProductQuery {
  std::unique_ptr<db::Query> query;
};

void AddProducts(lists::RowContext& row) {
  using namespace transfer::THistorico_Pedido_Itens;
  const db::Query& query = row.query;
  // NR_NOTA goes through AsInteger, so an invoice number of 0 is spliced as "0", which
  // DocumentItems treats as not invoiced.
  const DocumentValues document({{"TIPO", db::RenderForDevice(query.at(row.row, "TIPO"))},
                                 {"CODIGO", db::RenderForDevice(query.at(row.row, "CODIGO"))},
                                 {"NR_NOTA", std::to_string(db::AsInteger(query.at(row.row, "NR_NOTA")))}},
                                row.args.text(kIntegrationParameter));
  std::string sql;
  lists::AppendFragments(ProductStatement(), document.values(), sql);
  // An empty statement means the kind has no item statement, and the document is listed with no
  // products.
  if (sql.empty()) return;
  // One query serves the products of every row, as one product query served the whole list.
  ProductQuery& state = row.module.State<ProductQuery>();
  // The query is created on the module's connection the first time and then reused.
  if (!state.query) state.query = std::make_unique<db::Query>(row.module.FDConnection());
  db::Query& products = *state.query;
  // The query still holds the previous row's products, so it is closed before the new statement is
  // opened.
  products.Close();
  products.Open(sql);
  static const std::vector<lists::ColumnField> kFields{{"CD_PRODUTO", FCd_Produto},
                                                       {"NO_PRODUTO", FNo_Produto},
                                                       {"QUANTIDADE", FQuantidade},
                                                       {"QTD_DEVOLUCAO", FQtd_Devolucao}};
  // Each product row becomes a nested record under the current history element, and its unit and
  // total values are then added as money texts.
  lists::FillRows(
      products, kFields,
      [&]() -> transfer::Record& {
        return row.list.Add(row.element, transfer::THistorico_Pedido::FHistorico_Pedido_Itens);
      },
      [&](std::size_t at, transfer::Record& item) {
        SetMoney(products, at, "VL_UNITARIO", FValor_Unitario, item);
        SetMoney(products, at, "VL_TOTAL", FValor_Total, item);
      });
}

// Records the row's document in the session table, once per kind, code and sequence.
void Record(lists::RowContext& row) {
  // Only TIPO, CODIGO and SEQUENCIA identify a document. If a second row matches, it is skipped,
  // and the CD_CLIENTE recorded first is kept.
  const db::Query& query = row.query;
  CDSPedidos::Row document{db::RenderForDevice(query.at(row.row, "TIPO")), db::AsInteger(query.at(row.row, "CODIGO")),
                           db::AsInteger(query.at(row.row, "SEQUENCIA")),
                           db::AsInteger(query.at(row.row, "CD_CLIENTE"))};
  std::vector<CDSPedidos::Row>& rows = row.module.State<CDSPedidos>().rows;
  for (const CDSPedidos::Row& recorded : rows) {
    if (recorded.CODIGO == document.CODIGO && recorded.TIPO == document.TIPO &&
        recorded.SEQUENCIA == document.SEQUENCIA) {
      return;
    }
  }
  rows.push_back(std::move(document));
}

// Works on a copy of the arguments so it can append the integration parameter, read once for the
// whole call, for AddProducts to use.
std::unique_ptr<transfer::List> Historico_Pedido(session::TServerMethods1& module, const lists::ListArgs& call) {
  lists::ListArgs args = call;
  args.texts.emplace_back(kIntegrationParameter, utility::Checa_Parametro(module, kIntegrationParameter, false));
  for (auto& [name, value] : args.texts) {
    // A client sent as the text "null" becomes empty, and RecentDocuments then takes every client
    // of the operator.
    if (name == "vCd_Cliente" && value == "null") value.clear();
  }
  // Clearing before the run leaves CDSPedidos holding only the documents of this call's page,
  // which Historico_Itens then reads.
  module.State<CDSPedidos>().rows.clear();
  return lists::RunList(module, Historico_PedidoList(), args);
}

// The delivery statement of one recorded document.
std::string DeliveryStatement(const CDSPedidos::Row& document) {
  // Built once, with the value names CODIGO and SEQUENCIA that the DocumentValues below supplies.
  static const std::vector<Fragment> budget = BudgetDeliveries("CODIGO", "SEQUENCIA");
  static const std::vector<Fragment> counterSale = CounterSaleDeliveries("CODIGO");
  const std::vector<Fragment>* statement = document.TIPO == kOrcamento     ? &budget
                                           : document.TIPO == kVendaBalcao ? &counterSale
                                                                           : nullptr;
  // Any other kind gets a statement that returns no rows, so the caller can still open it and fill
  // nothing.
  if (statement == nullptr) return "SELECT * FROM DUAL WHERE 1 = 2";
  const DocumentValues values(
      {{"CODIGO", std::to_string(document.CODIGO)}, {"SEQUENCIA", std::to_string(document.SEQUENCIA)}}, "");
  std::string sql;
  lists::AppendFragments(*statement, values.values(), sql);
  return sql;
}

// Lists the delivery state of each document the last history call recorded, except quotations. If
// nothing else was recorded, `result` is never created and an empty pointer is returned.
std::unique_ptr<transfer::List> Historico_Itens(session::TServerMethods1& module, const lists::ListArgs&) {
  using namespace transfer::THistorico_Itens_Produto;
  static const std::vector<lists::ColumnField> kFields{
      {"CD_PRODUTO", FCd_Produto},     {"CD_PRODUTO_ORIGINAL", FCd_Produto_Original},
      {"NO_PRODUTO", FNo_Produto},     {"QUANTIDADE", FQuantidade},
      {"QTD_ENTREGAR", FQtd_Entregar}, {"QTD_DEVOLUCAO", FQtd_Devolucao}};
  std::unique_ptr<transfer::List> result;
  {
    // The block ends the query before the closing log lines are written.
    db::Query query(module.FDConnection());
    for (const CDSPedidos::Row& document : module.State<CDSPedidos>().rows) {
      if (document.TIPO == kCotacao) continue;
      const std::string codigo = std::to_string(document.CODIGO);
      module.P_Gera_Log("Tipo: " + document.TIPO + " - Código: " + codigo);
      if (!result) result = std::make_unique<transfer::List>(transfer::TListaHistorico_Itens::Class);
      // A header record is added for each document, even when its delivery query returns no rows.
      transfer::Record& element = result->Add();
      element.Set(transfer::THistorico_Itens::FCodigo, codigo);
      element.Set(transfer::THistorico_Itens::FTipo, document.TIPO);
      element.Set(transfer::THistorico_Itens::FCd_Cliente, std::to_string(document.CD_CLIENTE));
      query.Close();
      query.Open(DeliveryStatement(document));
      lists::FillRows(
          query, kFields,
          [&]() -> transfer::Record& {
            // Each delivery row is nested under that document's header record.
            return result->Add(element, transfer::THistorico_Itens::FHistorico_Itens_Produto);
          },
          [&](std::size_t at, transfer::Record& item) { SetMoney(query, at, "VL_UNITARIO", FVl_Unitario, item); });
    }
  }
  module.P_Gera_Log("Atualização de histórico de itens de pedido - Processo Finalizado.");
  // Writes a separator line of 28 dashes.
  module.P_Gera_Log(std::string(28, '-'));
  return result;
}

}  // namespace

// Rounds the absolute value to whole cents first. For 1234.5 this gives 123450 cents and the whole
// part "1234".
std::string MoneyText(double value) {
  const long long cents = std::llround(std::fabs(value) * 100.0);
  std::string whole = std::to_string(cents / 100);
  // The minus sign appears only when the rounded cents are not zero, so -0.004 gives "0,00" while
  // -0.005 gives "-0,01".
  std::string text = value < 0 && cents != 0 ? "-" : "";
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // Puts a dot before each group of three digits counted from the right. For "1234", i = 1
    // leaves 3 digits, giving "1.234".
    if (i > 0 && (whole.size() - i) % 3 == 0) text += '.';
    text += whole[i];
  }
  char fraction[4];
  // The four-byte buffer holds the comma, two digits and the terminator. With 123450 cents it
  // holds ",50".
  std::snprintf(fraction, sizeof fraction, ",%02lld", cents % 100);
  return text + fraction;
}

const lists::PagedList& Historico_PedidoList() {
  using namespace transfer::THistorico_Pedido;
  // Built once on first use and shared by every call.
  static const lists::PagedList list{
      .listClass = transfer::TListaHistorico_Pedido::Class,
      .body = RecentDocuments("vCd_Operador", "vCd_Cliente"),
      // Unlike the RetornaSelect form, the list leaves out documents without value.
      .keyFilter = " WHERE X.LINHA IS NOT NULL AND X.VL_PRODUTO > 0 AND X.VALOR > 0) Z",
      .pageColumn = "LINHA_SYNC",
      .fields = {{"TIPO", FTipo},
                 {"CODIGO", FCodigo},
                 {"DATA", FData},
                 {"CD_CLIENTE", FCd_Cliente},
                 {"STATUS", FStatus},
                 {"HISTORICO", FHistorico},
                 {"NR_NOTA", FNota_Fiscal},
                 {"DATA_NF", FData_NF},
                 {"NO_TRANSPORTADORA", FNo_Transportadora}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber histórico. Total: ",
              .rowPrefix = "Obtendo histórico de pedido: ",
              .nameColumn = "TIPO",
              .rowMore = {{" - ", "CODIGO"}},
              .closing = "Historico de pedidos - Processo Finalizado."},
      .perRow =
          [](lists::RowContext& row) {
            // Recording happens for every row the list emits, before its values and products are
            // filled.
            Record(row);
            SetMoney(row.query, row.row, "VALOR", FValor, row.element);
            SetMoney(row.query, row.row, "VL_DEVOLUCAO", FVl_Devolucao, row.element);
            SetMoney(row.query, row.row, "VL_CONFERIDO", FVl_Conferido, row.element);
            SetMoney(row.query, row.row, "VL_PRODUTO", FVl_Produto, row.element);
            // AddProducts runs one more query for each row, using the row's TIPO, CODIGO and
            // NR_NOTA.
            AddProducts(row);
          },
  };
  return list;
}

void RegisterHistoryMethods(rpc::Registry& registry) {
  // Each list is published as a pair under its list class's name, together with its handler.
  lists::PublishListPair(registry, transfer::TListaHistorico_Pedido::Class, Historico_Pedido);
  lists::PublishListPair(registry, transfer::TListaHistorico_Itens::Class, Historico_Itens);
  // Passes the builder itself, so the catalogue gets the six history named queries.
  queries::AddNamedQueries(HistoryQueries);
}

}  // namespace history
