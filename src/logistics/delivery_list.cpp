// The carrier's deliveries: each designated delivery with the items of its source document, its
// volumes and their items, marked as sent to mobile the first time a page or the whole list sends it;
// and the item statement of one delivery (RetornaSQLItensLogistica).
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "logistics/logistics_methods.h"
#include "session/server_methods.h"
#include "transfer/schema.h"

namespace logistics {

namespace {

namespace TLogistica = transfer::TLogistica;

// The view of the source document's lines. Transfers are 'T' in LOGISTICA.TIPO_VENDA, so they never
// meet "TR" and read the stock-issue view, as the ERP's delivery app always has.
lists::Fragment ItemView() {
  // The nested IfEquals tests vTipoVenda in turn: 'V' takes V_DETALHES_VB_LOGISTICA, 'O' takes
  // V_DETALHES_ORC_LOGISTICA and 'TR' takes V_DETALHES_TRANSF_LOGISTICA. Every other value, 'S',
  // 'C', 'SE' and 'T' included, takes V_DETALHES_SAIDA_ESTOQUE. The chosen fragment lands in
  // ItemStatement's FROM list with alias B.
  return lists::IfEquals("vTipoVenda", "V", {" V_DETALHES_VB_LOGISTICA B, "},
                         {lists::IfEquals("vTipoVenda", "O", {" V_DETALHES_ORC_LOGISTICA B, "},
                                          {lists::IfEquals("vTipoVenda", "TR", {" V_DETALHES_TRANSF_LOGISTICA B, "},
                                                           {" V_DETALHES_SAIDA_ESTOQUE B, "})})});
}

// The lines of the source document that have an item on the delivery: the quantity on this delivery
// (its own, else what the other deliveries of the document and the returns leave), and QTD_VOLUME, 0
// when the quantities travel in the volumes.
const std::vector<lists::Fragment>& ItemStatement() {
  // Built once as fragments that AppendFragments joins in order, putting each named value where a
  // Quoted placeholder stands. The inner select reads B against the single delivery L.
  // NREG_CONFERENCIA is the first matching item's value, else 0. When the item has no quantity of
  // its own, QTD is the document quantity less the items of the document's other deliveries of
  // TIPO 'C' and less the returns of the same type and product: 10 ordered, 3 on another such
  // delivery and 2 returned gives 5.
  static const std::vector<lists::Fragment> fragments{
      " SELECT  X.*,          CASE WHEN X.QTD < X.QTD_AUX THEN 'S' ELSE '' END QTDLOG,          CASE            WHEN "
      "(SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'UTILIZA_VOLUME_LOGISTICA') = 'S' THEN              0            "
      "ELSE              X.QTD          END QTD_VOLUME   FROM (SELECT B.PRODUTO CD_PRODUTO,                B.NREG "
      "NREG_ITENS,                B.NO_PRODUTO,                NVL((SELECT IL.NREG_CONFERENCIA                      "
      "FROM ITENS_LOGISTICA IL                     WHERE IL.CD_LOGISTICA = L.CD_LOGISTICA                       AND "
      "IL.CD_ITEM = B.PRODUTO                       AND IL.NREG_ITENS = B.NREG                       AND ROWNUM = 1),  "
      "                  0) NREG_CONFERENCIA,                (SELECT I.QTD                   FROM ITENS_LOGISTICA I    "
      "              WHERE I.CD_ITEM = B.PRODUTO                    AND I.CD_LOGISTICA = L.CD_LOGISTICA                "
      "    AND I.NREG_ITENS = B.NREG) QTD_AUX,                NVL((SELECT I.QTD                                    "
      "FROM ITENS_LOGISTICA I                                   WHERE I.CD_ITEM = B.PRODUTO                            "
      "         AND I.CD_LOGISTICA = L.CD_LOGISTICA                                     AND I.NREG_ITENS = B.NREG),    "
      "                              (B.QUANTIDADE -                                  (SELECT NVL(SUM(IX.QTD), 0)      "
      "                                FROM LOGISTICA LX, ITENS_LOGISTICA IX                                     WHERE "
      "IX.CD_LOGISTICA = LX.CD_LOGISTICA                                       AND LX.NR_VENDA = B.CODIGO              "
      "                         AND IX.CD_ITEM = B.PRODUTO                                       AND IX.NREG_ITENS = "
      "B.NREG                                       AND LX.TIPO = 'C'                                       AND "
      "LX.CD_LOGISTICA <> L.CD_LOGISTICA)) -                                  (SELECT NVL(SUM(QTD), 0)                 "
      "                    FROM DEVOLUCAO D                                    WHERE D.TIPO = ",
      lists::Quoted("vTipoVenda"),
      "                                     AND D.CHAVE_ORI = B.CODIGO ",
      "                                     AND D.CD_PRODUTO = B.CD_PRODUTO)) QTD, ",
      "               (B.QUANTIDADE - ",
      "               (SELECT NVL(SUM(IX.QTD), 0) ",
      "                   FROM LOGISTICA LX, ITENS_LOGISTICA IX ",
      "                  WHERE IX.CD_LOGISTICA = LX.CD_LOGISTICA ",
      "                    AND LX.NR_VENDA = B.CODIGO ",
      "                    AND IX.CD_ITEM = B.PRODUTO ",
      "                    AND IX.NREG_ITENS = B.NREG ",
      "                    AND LX.TIPO = 'C' ",
      "                    AND LX.CD_LOGISTICA <> L.CD_LOGISTICA)) - ",
      "               (SELECT NVL(SUM(QTD), 0) ",
      "                  FROM DEVOLUCAO D ",
      "                 WHERE D.TIPO = ",
      lists::Quoted("vTipoVenda"),
      "                   AND D.CHAVE_ORI = B.CODIGO ",
      "                   AND D.CD_PRODUTO = B.CD_PRODUTO) MAX, ",
      "               (SELECT I.CD_ITEM_LOGISTICA ",
      "                  FROM ITENS_LOGISTICA I ",
      "                 WHERE I.CD_ITEM = B.PRODUTO ",
      "                   AND I.CD_LOGISTICA = L.CD_LOGISTICA ",
      "                   AND I.NREG_ITENS = B.NREG) CD_ITEM_LOGISTICA ",
      "          FROM PRODUTO P, ",
      ItemView(),
      "       (SELECT * FROM LOGISTICA L WHERE L.CD_LOGISTICA = ",
      lists::Quoted("vCdLogistica"),
      ") L ",
      "         WHERE P.CD_PRODUTO = B.CD_PRODUTO ",
      "           AND B.CODIGO = L.NR_VENDA(+) ",
      "           AND B.CODIGO = ",
      lists::Quoted("vNrVenda"),
      "           AND B.PRODUTO IN (SELECT CD_ITEM ",
      "                               FROM ITENS_LOGISTICA I ",
      "                              WHERE I.CD_LOGISTICA = ",
      lists::Quoted("vCdLogistica"),
      "                                AND B.NREG = I.NREG_ITENS)) X ",
  };
  // Only document lines whose product and line number appear in ITENS_LOGISTICA for this delivery
  // are returned, so a line the delivery does not carry is never listed.
  return fragments;
}

// QTD_VOLUME fills FQuantidade and QTD fills FQuantidade_Original, so with
// UTILIZA_VOLUME_LOGISTICA set to 'S' the device gets 0 as the item's quantity with the full
// quantity beside it. CD_ITEM_LOGISTICA is the key that volume items point to.
const std::vector<lists::ColumnField>& ItemFields() {
  using namespace transfer::TItensLogistica;
  static const std::vector<lists::ColumnField> fields{{"NREG_ITENS", FNreg_Itens},
                                                      {"NREG_CONFERENCIA", FNreg_Conferencia},
                                                      {"CD_PRODUTO", FCd_Produto},
                                                      {"NO_PRODUTO", FNo_Produto},
                                                      {"QTD_VOLUME", FQuantidade},
                                                      {"QTD", FQuantidade_Original},
                                                      {"CD_ITEM_LOGISTICA", FCd_Item_Logistica}};
  return fields;
}

// Every column is read; VolumeFields picks the three that are sent, and ReadDelivery appends the
// quoted delivery code.
constexpr std::string_view kVolumes = "SELECT * FROM VOLUME_LOGISTICA WHERE CD_LOGISTICA = ";

const std::vector<lists::ColumnField>& VolumeFields() {
  using namespace transfer::TVolumeLogistica;
  static const std::vector<lists::ColumnField> fields{
      {"CD_VOLUME_LOGISTICA", FCd_Volume_Logistica}, {"NR_VOLUME", FNr_Volume}, {"CODIGO_BARRA", FCodigo_Barra}};
  return fields;
}

// Filtered by one volume's code, so it is run again for each volume.
constexpr std::string_view kVolumeItems = "SELECT * FROM VOLUME_ITENS_LOGISTICA WHERE CD_VOLUME_LOGISTICA = ";

// CD_ITEM_LOGISTICA carries the same key as the delivery item sent with ItemFields, which is how a
// volume item names its item.
const std::vector<lists::ColumnField>& VolumeItemFields() {
  using namespace transfer::TVolumeItensLogistica;
  static const std::vector<lists::ColumnField> fields{{"CD_VOLUME_ITENS_LOGISTICA", FCd_Volume_Itens_Logistica},
                                                      {"CD_ITEM_LOGISTICA", FCd_Item_Logistica},
                                                      {"QUANTIDADE", FQuantidade}};
  return fields;
}

// Marks a delivery as sent to mobile; only its first sending sets the date.
constexpr std::string_view kMarkSent =
    "UPDATE LOGISTICA SET AO_MOBILE = 'S',  DT_SINCRONISMO_MOBILE = SYSDATE  WHERE CD_LOGISTICA = ";
// Both columns change only while the date is still NULL. A delivery sent on two pages or in two
// calls keeps its first date, and the second update touches no row.
constexpr std::string_view kMarkSentTail = " AND DT_SINCRONISMO_MOBILE IS NULL ";

// One delivery of a page: its items, its volumes with their items, then the mark. The mark runs on
// the session's connection outside any transaction, so deliveries sent before a later error stay
// marked.
void ReadDelivery(lists::RowContext& row) {
  // The page row being processed; its CD_LOGISTICA, TIPO_VENDA and NR_VENDA drive every query
  // below.
  const db::Row delivery = row.query.row(row.row);
  const std::string cdLogistica = delivery.Text("CD_LOGISTICA");
  // All three queries run on the module's connection. They are local, so each delivery opens its
  // own and drops them when it returns.
  db::Connection& connection = row.module.FDConnection();

  db::Query items(connection);
  // The item statement gets the delivery's own type and document number, and each row becomes a
  // child of the delivery element under FItensLogistica.
  items.Open(RetornaSQLItensLogistica(cdLogistica, delivery.Text("TIPO_VENDA"), delivery.Text("NR_VENDA")));
  lists::FillRows(items, ItemFields(),
                  [&]() -> transfer::Record& { return row.list.Add(row.element, TLogistica::FItensLogistica); });

  db::Query volumes(connection);
  // Created once for all of this delivery's volumes and reused; the nested callback closes it
  // before opening it for the next volume's code.
  db::Query volumeItems(connection);
  volumes.Open(std::string(kVolumes) + db::QuotedStr(cdLogistica));
  // The fourth argument runs for each volume row with that row's index and its record, so that
  // volume's items become its children under FVolumeItensLogistica.
  lists::FillRows(
      volumes, VolumeFields(),
      [&]() -> transfer::Record& { return row.list.Add(row.element, TLogistica::FVolumeLogistica); },
      [&](std::size_t volumeRow, transfer::Record& volume) {
        volumeItems.Close();
        volumeItems.Open(std::string(kVolumeItems) + db::QuotedStr(volumes.row(volumeRow).Text("CD_VOLUME_LOGISTICA")));
        lists::FillRows(volumeItems, VolumeItemFields(), [&]() -> transfer::Record& {
          return row.list.Add(volume, transfer::TVolumeLogistica::FVolumeItensLogistica);
        });
      });

  // The module's QAux runs the mark and is closed before the update is executed.
  db::Query& QAux = row.module.QAux;
  QAux.Close();
  // The mark runs last, after items and volumes were read, so an exception while reading them
  // leaves the delivery unmarked.
  QAux.Execute(std::string(kMarkSent) + db::QuotedStr(cdLogistica) + std::string(kMarkSentTail));
}

}  // namespace

// The views are copied into strings because the value callback returns const references that must
// stay valid while the fragments are joined. No parameter callback is given. The buffer is
// reserved up front because the joined statement runs to several thousand characters.
std::string RetornaSQLItensLogistica(std::string_view vCdLogistica, std::string_view vTipoVenda,
                                     std::string_view vNrVenda) {
  const std::string cdLogistica(vCdLogistica), tipoVenda(vTipoVenda), nrVenda(vNrVenda);
  const lists::FragmentValues values{.value = [&](std::string_view name) -> const std::string& {
                                       if (name == "vCdLogistica") return cdLogistica;
                                       if (name == "vTipoVenda") return tipoVenda;
                                       // Any name other than vCdLogistica or vTipoVenda resolves
                                       // to the document number, which is how vNrVenda gets
                                       // filled.
                                       return nrVenda;
                                     },
                                     .parameter = {}};
  std::string sql;
  sql.reserve(6000);
  lists::AppendFragments(ItemStatement(), values, sql);
  return sql;
}

// The delivery's address is its document's delivery (else tax) address; a transfer's or stock
// issue's, the client's address of the type COD_TIPO_ENDERECO_ENTREGA names, else any one of his.
// A delivery whose address the statement cannot resolve is not listed, as on the ERP's database.
const lists::PagedList& LogisticaList() {
  using namespace transfer::TLogistica;
  // Built once. Rows are ordered by CD_LOGISTICA, the first selected column, before ROWNUM numbers
  // them. OBS_DESIG is the source document's observation, a carriage return and the designation
  // note, cut to 250 characters: 'Fragile' and 'Gate 2' become 'Fragile\rGate 2'. CD_FORNECEDOR
  // follows the same DECODE as FornecedorLogisticaList, except that 'SE' takes the joined client's
  // supplier code directly.
  static const lists::PagedList list{
      .listClass = transfer::TListaLogistica::Class,
      .body =
          {
              "  FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT L.CD_LOGISTICA, ",
              "         L.TIPO_VENDA, ",
              "         L.NR_VENDA, ",
              "         L.STATUS, ",
              "         L.TIPO, ",
              "         L.CD_CLIENTE, ",
              "         EN.NREG NREG_ENDERECO, ",
              "         L.CD_TRANSPORTADORA, ",
              "         L.CD_ROMANEIO, ",
              "         L.DT_DESIGNACAO, ",
              "         L.ASSINATURA_ROMANEIO, ",
              "         SUBSTR(DECODE(L.TIPO_VENDA, ",
              "                'O', ",
              "                (SELECT X.OBSERVACAO ",
              "                   FROM ORCAMENTO X ",
              "                  WHERE X.CD_ORCAMENTO = L.NR_VENDA ",
              "                    AND X.CD_SEQUENCIA = L.CD_SEQ), ",
              "                'V', ",
              "                (SELECT X.OBSERVACAO ",
              "                   FROM VENDAS_BALCAO X ",
              "                  WHERE X.NR_VENDA = L.NR_VENDA), ",
              "                'S', ",
              "                (SELECT X.OBSERVACAO ",
              "                   FROM COTACAO_NEW X ",
              "                  WHERE X.CD_COTACAO = L.NR_VENDA), ",
              "                'C', ",
              "                (SELECT X.OBSERVACAO ",
              "                   FROM COTACAO X ",
              "                  WHERE X.CD_COTACAO = L.NR_VENDA), ",
              "                'T', ",
              "                (SELECT X.OBSERVACAO ",
              "                   FROM TRANSFERENCIA_ESTOQUE X ",
              "                  WHERE X.NR_TRANSFERENCIA = L.NR_VENDA), ",
              "                'SE', ",
              "                (SELECT X.OBSERVACAO ",
              "                   FROM SAIDA_ESTOQUE X ",
              "                  WHERE X.NR_SAIDA = L.NR_VENDA) )||CHR(13)||L.OBS_DESIG,1,250) OBS_DESIG, ",
              "         L.NR_NOTA, ",
              "         L.CD_RETIRADA, ",
              "         DECODE(L.TIPO_VENDA, ",
              "                'O', ",
              "                (SELECT X.CD_CLI_FORNECEDOR ",
              "                   FROM ORCAMENTO X ",
              "                  WHERE X.CD_ORCAMENTO = L.NR_VENDA ",
              "                    AND X.CD_SEQUENCIA = L.CD_SEQ), ",
              "                'V', ",
              "                (SELECT X.CD_CLI_FORNECEDOR ",
              "                   FROM VENDAS_BALCAO X ",
              "                  WHERE X.NR_VENDA = L.NR_VENDA), ",
              "                'S', ",
              "                (SELECT X.CD_CLI_FORNECEDOR ",
              "                   FROM COTACAO_NEW X ",
              "                  WHERE X.CD_COTACAO = L.NR_VENDA), ",
              "                'C', ",
              "                (SELECT X.CD_CLI_FORNECEDOR ",
              "                   FROM COTACAO X ",
              "                  WHERE X.CD_COTACAO = L.NR_VENDA), ",
              "                'T', ",
              "                (SELECT EMP.CD_FORNECEDOR ",
              "                   FROM TRANSFERENCIA_ESTOQUE X JOIN ESTOQUE EST ON X.CD_ESTOQUE_DESTINO = "
              "EST.CD_ESTOQUE ",
              "                                                JOIN EMPRESA EMP ON EST.ID = EMP.ID ",
              "                  WHERE X.NR_TRANSFERENCIA = L.NR_VENDA), ",
              "                'SE', ",
              "                (C.CD_FORNECEDOR)) CD_FORNECEDOR ",
              "    FROM LOGISTICA      L, ",
              "         CLIENTE        C, ",
              "         ENDERECO       EN ",
              "   WHERE L.CD_CLIENTE = C.CD_CLIENTE ",
              "     AND EN.CD_CLIENTE = L.CD_CLIENTE(+) ",
              "     AND EN.NREG = DECODE(L.TIPO_VENDA, ",
              "                          'O', ",
              "                          (SELECT NVL(X.NREG_ENDERECO_ENTREGA, X.NREG_ENDERECO_ICMS) ",
              "                             FROM ORCAMENTO X ",
              "                            WHERE X.CD_ORCAMENTO = L.NR_VENDA ",
              "                              AND X.CD_SEQUENCIA = L.CD_SEQ), ",
              "                          'V', ",
              "                          (SELECT NVL(X.NREG_ENDERECO_ENTREGA, X.NREG_ENDERECO_ICMS) ",
              "                             FROM VENDAS_BALCAO X ",
              "                            WHERE X.NR_VENDA = L.NR_VENDA), ",
              "                          'S', ",
              "                          (SELECT NVL(X.NREG_ENDERECO_ENTREGA, X.NREG_ENDERECO_ICMS) ",
              "                             FROM COTACAO_NEW X ",
              "                            WHERE X.CD_COTACAO = L.NR_VENDA), ",
              "                          'C', ",
              "                          (SELECT NVL(X.NREG_ENDERECO_ENTREGA, X.NREG_ENDERECO_ICMS) ",
              "                             FROM COTACAO X ",
              "                            WHERE X.CD_COTACAO = L.NR_VENDA), ",
              "                          'T', ",
              "                         (SELECT NVL(COD_ENTREGA, COD_OUTRO) ",
              "                          FROM (SELECT (SELECT E.NREG ",
              "                                         FROM CLIENTE CLI ",
              "                                         JOIN ENDERECO E ",
              "                                           ON CLI.CD_CLIENTE = E.CD_CLIENTE ",
              "                                        WHERE E.TP_ENDERECO = ",
              "                                              F_VERIFICA_PARAMETRO('COD_TIPO_ENDERECO_ENTREGA') ",
              "                                          AND CLI.CD_CLIENTE = C.CD_CLIENTE) COD_ENTREGA, ",
              "                                      (SELECT E.NREG ",
              "                                         FROM CLIENTE CLI ",
              "                                         JOIN ENDERECO E ",
              "                                           ON CLI.CD_CLIENTE = E.CD_CLIENTE ",
              "                                        WHERE CLI.CD_CLIENTE = C.CD_CLIENTE ",
              "                                          AND ROWNUM = 1) COD_OUTRO ",
              "                                 FROM DUAL)), ",
              "                         'SE', ",
              "                         (SELECT NVL(COD_ENTREGA, COD_OUTRO) ",
              "                         FROM (SELECT (SELECT E.NREG ",
              "                                         FROM CLIENTE CLI ",
              "                                         JOIN ENDERECO E ",
              "                                           ON CLI.CD_CLIENTE = E.CD_CLIENTE ",
              "                                        WHERE E.TP_ENDERECO  = "
              "F_VERIFICA_PARAMETRO('COD_TIPO_ENDERECO_ENTREGA') ",
              "                                          AND CLI.CD_CLIENTE = C.CD_CLIENTE) COD_ENTREGA, ",
              "                                      (SELECT E.NREG ",
              "                                         FROM CLIENTE CLI ",
              "                                         JOIN ENDERECO E ",
              "                                           ON CLI.CD_CLIENTE = E.CD_CLIENTE ",
              "                                        WHERE CLI.CD_CLIENTE = C.CD_CLIENTE ",
              "                                          AND ROWNUM = 1) COD_OUTRO ",
              "                                 FROM DUAL))) ",
              "     AND L.CD_TRANSPORTADORA = ",
              lists::Quoted("vCd_Transportadora"),
              "     AND L.STATUS = 'D' ",
              "     ORDER BY 1 ",
              " ) X ",
          },
      .keyFilter = lists::KeyFilter("CD_LOGISTICA"),
      // ASSINATURA_ROMANEIO is selected and not sent; the device fills the delivery's own fields.
      .fields = {{"CD_LOGISTICA", FCd_Logistica},
                 {"TIPO_VENDA", FTipo_Venda},
                 {"NR_VENDA", FNr_Venda},
                 {"STATUS", FStatus},
                 {"TIPO", FTipo},
                 {"CD_CLIENTE", FCd_Cliente},
                 {"NREG_ENDERECO", FNreg_Endereco},
                 {"CD_TRANSPORTADORA", FCd_Transportadora},
                 {"CD_ROMANEIO", FCd_Romaneio},
                 {"DT_DESIGNACAO", FDt_Designacao},
                 {"OBS_DESIG", FObs_Designacao},
                 {"NR_NOTA", FNr_Nota},
                 {"CD_RETIRADA", FCd_Retirada},
                 {"CD_FORNECEDOR", FCd_Fornecedor}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber logísticas. Total: ",
              .rowPrefix = "Obtendo logística: ",
              .nameColumn = "CD_LOGISTICA",
              .rowMore = {{" - Tipo: ", "TIPO_VENDA"}, {" - Código: ", "NR_VENDA"}},
              .closing = "Logística - Processo Finalizado."},
      .perRow = ReadDelivery,
  };
  // Each listed row is handed to ReadDelivery. Its log line carries the code, then the type and
  // the document number after their prefixes, for example 'Obtendo logística: 120 - Tipo: V -
  // Código: 3345'.
  return list;
}

}  // namespace logistics
