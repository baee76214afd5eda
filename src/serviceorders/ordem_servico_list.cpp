// GetListaOrdemServico: the services a technician may work on, each with its equipment, his open
// appropriations with their hour records, and the customer's signature as it is stored.
#include <memory>
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "files/picture_preparation.h"
#include "lists/list_methods.h"
#include "serviceorders/serviceorders_methods.h"
#include "session/server_methods.h"
#include "transfer/schema.h"
#include "utility/utility_methods.h"

namespace serviceorders {

namespace {

namespace TOrdemServico = transfer::TOrdemServico;

// The operator code is bound as :COD, not spliced in. Only the value "S" of this flag makes the
// statement add services that nobody has appropriated yet.
constexpr std::string_view kTodasOrdens = "SELECT AO_MOBILE_TODAS_ORDENS FROM OPERADOR WHERE CD_OPERADOR =:COD";
// This is the folder under which the signature images are stored. It is read only when the call
// asks for rows, not for the count form.
constexpr std::string_view kRaizImagem = "SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'";

}  // namespace

// Both values are quoted with db::QuotedStr and spliced into the text. ROWNUM = 1 is applied
// before ORDER BY SEQUENCIA, so the sort only orders the one row that is left. Either a patrimony
// row (0) or a telephony row (1) may survive.
std::string EquipmentStatement(const std::string& cliente, const std::string& cotacao) {
  return " SELECT * FROM(  SELECT 0 SEQUENCIA,         'Patrimônio' DESC_TIPO,         'P' TIPO,         "
         "N.CD_NUMERO_SERIE,         MAR.DS_MARCA,         M.DS_MODELO,         I.DEFEITO,         I.DETALHE,         "
         "N.NREG,         TO_CHAR(I.CD_ITENS_NUMERO_SERIE) CD_ITENS_NUMERO_SERIE    FROM "
         "SERVICOS_INFORMADO_COTACAO_NEW N,         ITENS_NUMERO_SERIE             I,         MODELOS                  "
         "      M,         MARCAS                         MAR   WHERE N.CD_CLIENTE = " +
         db::QuotedStr(cliente) + "    AND I.CD_COTACAO = " + db::QuotedStr(cotacao) +
         "    AND N.NREG = I.CD_SERV_INFO_COT_NEW     AND N.CD_MODELO = M.CD_MODELO(+)     AND N.CD_MARCA = "
         "MAR.CD_MARCA(+)  UNION  SELECT 1 SEQUENCIA,         'Equipamento' DESC_TIPO,         'E' TIPO,         "
         "NULL CD_NUMERO_SERIE,         T.MARCA DS_MARCA,         T.MODELO DS_MODELO,         'Não informado' "
         "DEFEITO,         NULL DETALHE,         T.NREG,         'Não informado' CD_ITENS_NUMERO_SERIE    FROM "
         "COTACAO_NEW_TELEFONIA C, TELEFONIA T   WHERE C.CD_COTACAO = " +
         db::QuotedStr(cotacao) + "    AND C.NREG_TELEFONIA = T.NREG)  WHERE ROWNUM = 1  ORDER BY SEQUENCIA ";
}

// The dates come back as text in DD/MM/YYYY HH24:mi:ss form, oldest planned start first. The type
// filter admits the three union branches' types S, O and C.
std::string AppropriationsStatement(const std::string& nreg, const std::string& operador) {
  return " SELECT A.CD_SERV_APRO_ORC,        A.NREG,        A.CD_OPERADOR,        TO_CHAR(A.DT_INI_PREV,'DD/MM/YYYY "
         "HH24:mi:ss') DT_INI_PREV,        TO_CHAR(A.DT_FIM_PREV,'DD/MM/YYYY HH24:mi:ss') DT_FIM_PREV,        "
         "TO_CHAR(A.DT_INI_REAL,'DD/MM/YYYY HH24:mi:ss') DT_INI_REAL,        TO_CHAR(A.DT_FIM_REAL,'DD/MM/YYYY "
         "HH24:mi:ss') DT_FIM_REAL,        A.STATUS,        A.OBSERVACAO_OPERADOR,        A.AO_ENCERRADO   FROM "
         "V_APRO_SERV_ORC A  WHERE A.NREG = " +
         db::QuotedStr(nreg) +
         "    AND A.DT_FIM_REAL IS NULL    AND A.AO_ENCERRADO = 'N'    AND A.TIPO IN ('S','O','C')     AND "
         "A.CD_OPERADOR = " +
         db::QuotedStr(operador) + "  ORDER BY A.DT_INI_PREV";
}

// HORA runs from HORA_INI to HORA_FIM, or to the present moment while the record is open. The
// difference in days times 24 gives hours: 90 minutes is 0.0625 × 24 = 1.5. F_FULLTIMETOSTR
// formats that and the result is cut to 10 characters.
std::string HoursStatement(const std::string& apropriacao) {
  return " SELECT H.*,         SUBSTR(F_FULLTIMETOSTR((NVL(H.HORA_FIM, SYSDATE) - H.HORA_INI) * 24), 1, 10) HORA    "
         "FROM HORA_TRAB_SERV_ORC H   WHERE H.CD_SERV_APRO_ORC = " +
         db::QuotedStr(apropriacao) + " ORDER BY H.HORA_INI ";
}

namespace {

const std::vector<lists::ColumnField>& ApropriadoFields() {
  using namespace transfer::TOrdemServicoApropriado;
  // Each pair maps a result column to a field of the appropriation record. The map is built once
  // and then shared.
  static const std::vector<lists::ColumnField> fields{{"CD_SERV_APRO_ORC", FCd_Serv_Apro_Orc},
                                                      {"CD_OPERADOR", FCd_Operador},
                                                      {"DT_INI_PREV", FDt_Ini_Prev},
                                                      {"DT_FIM_PREV", FDt_Fim_Prev},
                                                      {"DT_INI_REAL", FDt_Ini_Real},
                                                      {"DT_FIM_REAL", FDt_Fim_Real},
                                                      {"STATUS", FStatus},
                                                      {"OBSERVACAO_OPERADOR", FObservacao_Operador}};
  return fields;
}

const std::vector<lists::ColumnField>& HoraFields() {
  using namespace transfer::TOrdemServicoHora;
  // Column and field names differ here: the hour record's NREG fills FCd_Ordem_Servico_Hora, and
  // JUSTIFICATIVA fills FObservacao.
  static const std::vector<lists::ColumnField> fields{
      {"NREG", FCd_Ordem_Servico_Hora}, {"HORA_INI", FHora_Inicio},       {"HORA_FIM", FHora_Fim},
      {"JUSTIFICATIVA", FObservacao},   {"LATITUDE_INI", FLatitude_Ini},  {"LONGITUDE_INI", FLongitude_Ini},
      {"LATITUDE_FIM", FLatitude_Fim},  {"LONGITUDE_FIM", FLongitude_Fim}};
  return fields;
}

}  // namespace

// Callers that need per-row work copy this shared static list and set perRow on the copy, as
// GetListaOrdemServico does. They never change the shared list itself.
const lists::PagedList& OrdemServicoList() {
  using namespace transfer::TOrdemServico;
  static const lists::PagedList list{
      .listClass = transfer::TListaOrdemServico::Class,
      .body = OrdemServicoBody(),
      .keyFilter = " WHERE X.CD_CLIENTE IS NOT NULL AND X.SERVICO_ENCERRADO = 'N') Z",
      .fields = {{"NREG", FNreg},
                 {"TIPO", FTipo},
                 {"CD_COTACAO", FCd_Cotacao},
                 {"CD_SEQUENCIA", FCd_Sequencia},
                 {"CD_SERVICO", FCd_Servico},
                 {"DS_SERVICO", FNo_Servico},
                 {"CD_CLIENTE", FCd_Cliente},
                 {"NOME_CLIENTE", FNo_Cliente},
                 {"CD_INDICE", FCd_Indice},
                 {"DS_INDICE", FNo_Indice},
                 {"QTD_HORAS", FQtd_Horas},
                 {"QTD_HORAS_TRATADA", FQtd_Horas_Tratada},
                 {"OBSERVACAO", FObservacao},
                 {"PLACA", FPlaca},
                 {"DATA_PREVISAO", FDt_Previsao},
                 {"NO_CONTATO", FNo_Contato},
                 {"TELEFONE", FTelefone},
                 {"ENDERECO", FEndereco},
                 {"APROPRIADO_OUTRO_OPERADOR", FApropriado_Outro_Operador}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber ordens de serviço. Total: ",
              .rowPrefix = "Obtendo ordem de serviço: ",
              .nameColumn = "CD_COTACAO",
              .closing = "Ordem Serviço - Processo Finalizado."},
  };
  return list;
}

namespace {

// The call's queries for the per-row statements, each reused row after row.
struct RowQueries {
  // All three queries run on the module's connection. They are made once per call and reopened row
  // after row.
  explicit RowQueries(db::Connection& connection)
      : apropriacoes(connection), horas(connection), equipamento(connection) {}
  db::Query apropriacoes;
  db::Query horas;
  db::Query equipamento;
};

// Runs once per list row. It sets the signature and equipment fields, then appends the
// technician's appropriations under the order and each one's hour records under that
// appropriation.
void FillOrder(lists::RowContext& row, RowQueries& queries, const files::PathMap& paths, const std::string& raiz) {
  // This is the list query's current row; every later lookup reads its columns.
  const db::Row columns = row.query.row(row.row);
  const std::string assinatura = columns.Text("IMAGEM_ASSINATURA");
  // An empty name leaves the signature field unset, for example when the technician has no
  // appropriation of the service.
  if (!assinatura.empty()) {
    // raiz ends in exactly one backslash, so the stored name is appended directly: "C:\img\" plus
    // "a.png" gives "C:\img\a.png".
    row.element.Set(TOrdemServico::FImagem_Assinatura, files::StoredPicture(row.module, paths, raiz + assinatura));
  }
  // The query still holds the previous row's result, so it must be closed before it is opened
  // again.
  queries.equipamento.Close();
  queries.equipamento.Open(EquipmentStatement(columns.Text("CD_CLIENTE"), columns.Text("CD_COTACAO")));
  // When no equipment row is found, the serial, brand and defect fields stay unset.
  if (queries.equipamento.rowCount() > 0) {
    const db::Row equipamento = queries.equipamento.row(0);
    row.element.Set(TOrdemServico::FCd_Numero_Serie, equipamento.Text("CD_NUMERO_SERIE"));
    // Brand and model are joined with " - ", so "X" and "Y" give "X - Y".
    row.element.Set(TOrdemServico::FMarca, equipamento.Text("DS_MARCA") + " - " + equipamento.Text("DS_MODELO"));
    row.element.Set(TOrdemServico::FDefeito, equipamento.Text("DEFEITO"));
  }
  queries.apropriacoes.Close();
  // The operator comes from the call's own arguments, so the list holds only this technician's
  // appropriations.
  queries.apropriacoes.Open(AppropriationsStatement(columns.Text("NREG"), row.args.text("vCd_Operador")));
  // The first lambda adds a new child record under the order for each appropriation row. The
  // second runs on each record once it is filled.
  lists::FillRows(
      queries.apropriacoes, ApropriadoFields(),
      [&]() -> transfer::Record& { return row.list.Add(row.element, TOrdemServico::FOrdemServicoApropriado); },
      [&](std::size_t, transfer::Record& apropriado) {
        // The hours query is a separate object because it runs inside the loop over apropriacoes.
        // Reopening apropriacoes here would close the result set being walked.
        queries.horas.Close();
        // The key is read back from the record just filled, so CD_SERV_APRO_ORC must stay in
        // ApropriadoFields.
        queries.horas.Open(HoursStatement(apropriado.Get(transfer::TOrdemServicoApropriado::FCd_Serv_Apro_Orc)));
        lists::FillRows(queries.horas, HoraFields(), [&]() -> transfer::Record& {
          return row.list.Add(apropriado, transfer::TOrdemServicoApropriado::FOrdemServicoHora);
        });
      });
}

}  // namespace

// The ERP's parameters and the operator's all-orders flag join the call's values; the image root
// (ending in one backslash) is read for the row forms only.
std::unique_ptr<transfer::List> GetListaOrdemServico(session::TServerMethods1& module, const lists::ListArgs& args,
                                                     const files::PathMap& paths) {
  // This works on a copy, so the caller's arguments stay unchanged. The added entries are the
  // named values the statement reads.
  lists::ListArgs values = args;
  values.texts.emplace_back("TRABALHA_APROPRIACAO_STATUS",
                            utility::Checa_Parametro(module, "TRABALHA_APROPRIACAO_STATUS", false));
  values.texts.emplace_back("PAR_APROVADO_COT", utility::Checa_Parametro(module, "PAR_APROVADO_COT", false));
  RowQueries queries(module.FDConnection());
  db::Query todas(module.FDConnection());
  // The operator code is bound as a parameter here, not spliced into the text.
  todas.Open(kTodasOrdens, {{"COD", db::Value::Text(args.text("vCd_Operador"))}});
  // An unknown operator gives an empty flag, which is not "S". The statement then shows only
  // services the technician has appropriated himself.
  const std::string flag = todas.rowCount() == 0 ? std::string() : todas.row(0).Text("AO_MOBILE_TODAS_ORDENS");
  module.P_Gera_Log("Sincroniza todas as ordens: " + flag);
  values.texts.emplace_back("AO_MOBILE_TODAS_ORDENS", flag);
  std::string raiz;
  // The count form reads no signatures, so it skips the parameter query.
  if (args.form() != lists::Form::Count) {
    module.QAux.Close();
    module.QAux.Open(kRaizImagem);
    // A missing parameter leaves raiz empty, and it ends up as a lone backslash.
    raiz = module.QAux.rowCount() == 0 ? std::string() : module.QAux.row(0).Text("VALOR");
    // Only one trailing backslash is stripped before one is added, so "C:\img" and "C:\img\" both
    // become "C:\img\".
    if (raiz.ends_with('\\')) raiz.pop_back();
    raiz += '\\';
  }
  // The list is copied so that perRow, which captures this call's locals, never reaches the shared
  // static list.
  lists::PagedList list = OrdemServicoList();
  // The capture by reference holds only because RunList finishes before queries, paths and raiz go
  // out of scope.
  list.perRow = [&](lists::RowContext& row) { FillOrder(row, queries, paths, raiz); };
  return lists::RunList(module, list, values);
}

}  // namespace serviceorders
