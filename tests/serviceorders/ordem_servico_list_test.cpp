// The technician's lists over HTTP: the three branches with their flags and signatures, the all-orders
// flag and the order filter, equipment, appropriations and hours, the count form, and the operators.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "serviceorders_fixture.h"
#include "text/base64.h"
#include "transfer/schema.h"

namespace {

using liststest::Column;
using serviceorderstest::CallOrdens;
using Texts = std::vector<std::string>;
namespace O = transfer::TOrdemServico;
namespace A = transfer::TOrdemServicoApropriado;
namespace H = transfer::TOrdemServicoHora;

// Each test gets its own Server from Start, with its own ERP folder and test server, and the
// fixture loaded.
class OrdemServicoList : public ::testing::Test {
 protected:
  void SetUp() override { s_ = serviceorderstest::Start(); }
  std::unique_ptr<serviceorderstest::Server> s_;
};

TEST_F(OrdemServicoList, ListsTheThreeBranchesWithEquipmentAppropriationsHoursAndSignature) {
  // An empty vTipo asks for the full list. "T" asks for a single record with the count, and "I"
  // with vInicio/vFim asks for a page.
  const liststest::ListAnswer all = CallOrdens(*s_, "7", "");
  ASSERT_TRUE(all.list) << all.body;
  // Row 3 is appropriated to Rui alone; row 4's quotation is closed.
  EXPECT_EQ(Column(*all.list, O::FNreg), (Texts{"1", "2", "21", "31"}));
  EXPECT_EQ(Column(*all.list, O::FTipo), (Texts{"S", "S", "C", "O"}));
  EXPECT_EQ(Column(*all.list, O::FCd_Cotacao), (Texts{"500", "501", "600", "700"}));
  // Only row 31 is "S": besides operator 7's appropriation 120, it has 121 of operator 8.
  EXPECT_EQ(Column(*all.list, O::FApropriado_Outro_Operador), (Texts{"N", "N", "N", "S"}));
  // 100's file is there; 110's is missing.
  EXPECT_EQ(Column(*all.list, O::FImagem_Assinatura),
            (Texts{text::Base64Encode(serviceorderstest::SignatureBytes()), "", "", ""}));
  const transfer::Record& first = *all.list->items().front();
  EXPECT_EQ(first.Get(O::FNo_Cliente), "Ana Reis");
  EXPECT_EQ(first.Get(O::FNo_Servico), "Troca de disjuntor");
  EXPECT_EQ(first.Get(O::FNo_Indice), "Elétrica");
  // qtd_horas 1.5 comes out as hours:minutes, with the fixture's AO_UTILIZA_HR_FRAC set to 'N'.
  EXPECT_EQ(first.Get(O::FQtd_Horas_Tratada), "1:30");
  EXPECT_EQ(first.Get(O::FDt_Previsao), "20/12/2026");
  EXPECT_EQ(first.Get(O::FNo_Contato), "Carla");
  // Built from address 1: street, number - district - city/state - CEP: zip.
  EXPECT_EQ(first.Get(O::FEndereco), "Rua A, 10 - Centro - Campinas/SP - CEP: 13000-000");
  EXPECT_EQ(first.Get(O::FObservacao), "Cliente aguarda");
  EXPECT_EQ(first.Get(O::FCd_Numero_Serie), "SN-1");
  // The brand and the model of quotation 500's serial SN-1, joined by " - ".
  EXPECT_EQ(first.Get(O::FMarca), "WEG - CFW500");
  EXPECT_EQ(first.Get(O::FDefeito), "Não liga");
  // Appropriations are nested inside their order; row 1 holds only 100, operator 7's.
  const auto& apropriacoes = first.items(O::FOrdemServicoApropriado);
  ASSERT_EQ(apropriacoes.size(), 1u);
  EXPECT_EQ(apropriacoes[0]->Get(A::FCd_Serv_Apro_Orc), "100");
  EXPECT_EQ(apropriacoes[0]->Get(A::FDt_Ini_Prev), "10/12/2026 08:00:00");
  EXPECT_EQ(apropriacoes[0]->Get(A::FDt_Ini_Real), "10/12/2026 08:00:00");
  EXPECT_EQ(apropriacoes[0]->Get(A::FStatus), "Em andamento");
  Texts horas;
  for (const transfer::Record* hora : apropriacoes[0]->items(A::FOrdemServicoHora)) {
    // Hour 1001 has a NULL justificativa, which comes out empty, giving "1001|".
    horas.push_back(hora->Get(H::FCd_Ordem_Servico_Hora) + "|" + hora->Get(H::FObservacao));
  }
  EXPECT_EQ(horas, (Texts{"1000|Início", "1001|"}));
  // The budget's row: no equipment, Téo's open appropriation only.
  const transfer::Record& budget = *all.list->items().back();
  // Budget 700 has no equipment record, so Marca is empty, and only appropriation 120 is nested;
  // 121 belongs to operator 8.
  EXPECT_EQ(budget.Get(O::FMarca), "");
  ASSERT_EQ(budget.items(O::FOrdemServicoApropriado).size(), 1u);
  EXPECT_EQ(budget.items(O::FOrdemServicoApropriado)[0]->Get(A::FCd_Serv_Apro_Orc), "120");

  // LogFrom returns the log from the first line with this text on; front() checks that the line
  // exists exactly as written, with operator 7's flag S.
  EXPECT_EQ(s_->LogFrom("Sincroniza todas as ordens: S").front(), "Sincroniza todas as ordens: S");
  // The finishing line and exactly one line logged after it.
  EXPECT_EQ(s_->LogFrom("Ordem Serviço - Processo Finalizado.").size(), 2u);

  const liststest::ListAnswer count = CallOrdens(*s_, "7", "T");
  ASSERT_TRUE(count.list) << count.body;
  // One record whose count matches the four rows of the full list.
  EXPECT_EQ(Column(*count.list, O::FQtd_Registro), Texts{"4"});
  // The count call's announcement is followed by two more log lines.
  EXPECT_EQ(s_->LogFrom("Preparando para receber ordens de serviço. Total: 4").size(), 3u);
  // Positions 3 to 4 of the four rows 1, 2, 21, 31 give 21 and 31, so the bounds are 1-based and
  // inclusive.
  const liststest::ListAnswer page = CallOrdens(*s_, "7", "I", "", 3, 4);
  ASSERT_TRUE(page.list) << page.body;
  EXPECT_EQ(Column(*page.list, O::FNreg), (Texts{"21", "31"}));
}

// The cases run in order on one server. Each writes its operator's ao_mobile_todas_ordens first,
// so a flag from an earlier case never carries over.
TEST_F(OrdemServicoList, TheFlagAndTheOrderNumberChooseTheFirstBranchsServices) {
  const struct {
    std::string name, operador, flag, ordem;
    Texts nregs;
  } cases[] = {
      {"all orders", "7", "S", "", {"1", "2", "21", "31"}},
      {"own orders only", "7", "N", "", {"1", "21", "31"}},
      {"one quotation, whatever the flag", "7", "N", "501", {"2", "21", "31"}},
      {"Rui: row 1 is Téo's, row 31 holds his budget appropriation", "8", "S", "", {"31"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Operator 8 is registered in servico_operador for service 10 only, and row 31 reaches it
    // through its appropriation 121.
    s_->Exec("UPDATE operador SET ao_mobile_todas_ordens = '" + c.flag + "' WHERE cd_operador = " + c.operador);
    // An order number limits only the first branch. Rows 21 and 31 still come back with 501, and
    // row 1 is dropped even though it is operator 7's.
    const liststest::ListAnswer all = CallOrdens(*s_, c.operador, "", c.ordem);
    ASSERT_TRUE(all.list) << all.body;
    EXPECT_EQ(Column(*all.list, O::FNreg), c.nregs);
  }
}

TEST_F(OrdemServicoList, TwoAppropriationsOfOneServiceAndClosedOnes) {
  // A second open appropriation of row 1 for operator 7, with a later dt_ini_prev and a signature
  // path whose file does not exist.
  s_->Exec(
      "INSERT INTO apro_serv_orc (cd_serv_apro_orc, nreg, cd_operador, tipo, ao_encerrado, dt_ini_prev,"
      " imagem_assinatura) VALUES (102, 1, 7, 'S', 'N', TIMESTAMP '2026-12-12 08:00:00',"
      " 'Apropriacoes\\Assinatura\\AssinaturaOS_102.jpg')");
  liststest::ListAnswer all = CallOrdens(*s_, "7", "");
  ASSERT_TRUE(all.list) << all.body;
  EXPECT_EQ(Column(*all.list, O::FNreg), (Texts{"1", "2", "21", "31"}));
  // The newest appropriation's signature (no file yet), both open appropriations listed.
  EXPECT_EQ(all.list->items().front()->Get(O::FImagem_Assinatura), "");
  EXPECT_EQ(all.list->items().front()->items(O::FOrdemServicoApropriado).size(), 2u);

  // One of two closed: still listed, with the open one; both closed: gone.
  s_->Exec("UPDATE apro_serv_orc SET ao_encerrado = 'S' WHERE cd_serv_apro_orc = 100");
  all = CallOrdens(*s_, "7", "");
  ASSERT_TRUE(all.list) << all.body;
  EXPECT_EQ(Column(*all.list, O::FNreg), (Texts{"1", "2", "21", "31"}));
  ASSERT_EQ(all.list->items().front()->items(O::FOrdemServicoApropriado).size(), 1u);
  // Row 1 loses its last open appropriation, and row 31 keeps only 121 of operator 8, so both rows
  // drop out. Row 2 stays under the flag S, and row 21 stays through 110.
  s_->Exec("UPDATE apro_serv_orc SET ao_encerrado = 'S' WHERE cd_serv_apro_orc IN (102, 120)");
  all = CallOrdens(*s_, "7", "");
  ASSERT_TRUE(all.list) << all.body;
  EXPECT_EQ(Column(*all.list, O::FNreg), (Texts{"2", "21"}));
}

TEST_F(OrdemServicoList, AnUnreadableSignatureFailsTheList) {
  // A folder with the signature file's name makes 110's path exist but unreadable as a file.
  std::filesystem::create_directories(s_->erpFolder.path() / "Servicos" / "Apropriacoes" / "Assinatura" /
                                      "AssinaturaOS_110.jpg");
  const liststest::ListAnswer all = CallOrdens(*s_, "7", "");
  // The whole call fails with no partial list.
  EXPECT_EQ(all.status, 500) << all.body;
  EXPECT_FALSE(all.list);
  // A file that is no JPEG fails it too.
  std::filesystem::remove(s_->erpFolder.path() / "Servicos" / "Apropriacoes" / "Assinatura" / "AssinaturaOS_110.jpg");
  std::ofstream(s_->erpFolder.path() / "Servicos" / "Apropriacoes" / "Assinatura" / "AssinaturaOS_110.jpg") << "PNG";
  // The file now reads, but holds only the three bytes "PNG".
  EXPECT_EQ(CallOrdens(*s_, "7", "").status, 500);
  // The count form reads no signature.
  EXPECT_EQ(CallOrdens(*s_, "7", "T").status, 200);
}

TEST_F(OrdemServicoList, OperadorTecnicaListsTheActiveTechnicians) {
  // Arguments: date, operator 7, then an empty type, and 0 and 0 as the range.
  const liststest::ListAnswer all =
      liststest::CallList(*s_->client, "GetJSONListaOperadorTecnica", {"13/12/2026", "7", "", "0", "0"},
                          transfer::ClassId::TListaOperadorTecnica);
  ASSERT_TRUE(all.list) << all.body;
  // Operator 9 is inactive (ao_ativo 'N') and is left out. The names are sorted because the test
  // does not fix their order.
  Texts names = Column(*all.list, transfer::TOperadorTecnica::FNo_Operador);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Texts{"Rui", "Téo"}));
  // The finishing line and one line after it.
  EXPECT_EQ(s_->LogFrom("Operador - Processo Finalizado.").size(), 2u);
}

}  // namespace
