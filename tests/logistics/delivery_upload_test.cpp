// SincronizarLogistica over HTTP with real pictures in a temporary ERP folder: photos and signature
// alone, the finishing of a delivery, the split of partial items onto the delivery the ERP creates for
// a copy of the withdrawal, the pictures named before the error line of a failed call, and bad input
// refused with nothing written.
#include <gtest/gtest.h>

#include <algorithm>

#include "logistics_fixture.h"
#include "transfer/converters.h"
#include "transfer/schema.h"

namespace {

namespace L = transfer::TLogistica;
namespace I = transfer::TItensLogistica;
namespace F = transfer::TLogisticaFoto;
using Texts = std::vector<std::string>;

// Every field is text exactly as the device sends it, so decimals use a comma ("1,5"). When
// quantidade (delivered) is below original (ordered), the item is partial and gets split.
struct ItemRow {
  const char* nregItens;
  const char* nregConferencia;
  const char* produto;
  const char* quantidade;
  const char* original;
};

// The fixture's delivery 1 (counter sale 5001, withdrawal 900) as the device sends it back.
transfer::Record& Delivery(transfer::List& list, const std::string& cd, const std::string& status,
                           std::initializer_list<ItemRow> items, const std::string& retirada = "900") {
  // The delivery points at withdrawal 900 unless the caller passes another. Each ItemRow becomes
  // one child item in the given order.
  transfer::Record& delivery = list.Add();
  delivery.Set(L::FCd_Logistica, cd);
  delivery.Set(L::FStatus, status);
  delivery.Set(L::FCd_Transportadora, "1");
  delivery.Set(L::FCd_Retirada, retirada);
  for (const ItemRow& row : items) {
    transfer::Record& item = list.Add(delivery, L::FItensLogistica);
    item.Set(I::FNreg_Itens, row.nregItens);
    item.Set(I::FNreg_Conferencia, row.nregConferencia);
    item.Set(I::FCd_Produto, row.produto);
    item.Set(I::FQuantidade, row.quantidade);
    item.Set(I::FQuantidade_Original, row.original);
  }
  return delivery;
}

// Every item as delivered in full.
transfer::Record& Unchanged(transfer::List& list) {
  // Every delivered quantity equals its original, so no split happens. Item 3 carries conferencia
  // 7, which the split tests check is kept on delivery 1.
  return Delivery(list, "1", "D", {{"1", "0", "P1", "5", "5"}, {"2", "0", "P2", "3", "3"}, {"3", "7", "P3", "4", "4"}});
}

// Adds one photo of type E with a fixed date and coordinates. The file name comes from the photo's
// own code, not from the delivery.
void Photo(transfer::List& list, transfer::Record& delivery, const std::string& bytes) {
  transfer::Record& photo = list.Add(delivery, L::FLogisticaFoto);
  photo.Set(F::FFoto, logisticstest::Base64(bytes));
  photo.Set(F::FDt_Foto, "05/01/2026 10:00:00");
  photo.Set(F::FLatitude, "-22,9");
  photo.Set(F::FLongitude, "-47,06");
  photo.Set(F::FTipo_Foto, "E");
}

class DeliveryUpload : public ::testing::Test {
 protected:
  void SetUp() override { s_ = logisticstest::Start(); }

  rpctest::HttpReply Send(const transfer::List& list) {
    return s_->Upload("SincronizarLogistica", transfer::ToJSON(&list));
  }
  // Joins each row as produto|qtd|nreg_itens|nreg_conferencia, with commas between rows, ordered
  // by nreg_itens. The code is pasted into the query text, so callers pass literals or codes read
  // back from the database.
  std::string Items(const std::string& cd) {
    std::string text;
    for (const std::string& row : s_->Rows("SELECT cd_item, qtd, nreg_itens, nreg_conferencia FROM itens_logistica"
                                           " WHERE cd_logistica = " +
                                           cd + " ORDER BY nreg_itens"))
      text += (text.empty() ? "" : ",") + row;
    return text;
  }
  // What a call that did not commit must leave as the fixture had it.
  void ExpectNothingWritten(const std::string& name) {
    EXPECT_EQ(s_->Files(), Texts{}) << name;
    EXPECT_EQ(s_->Row("SELECT count(*) FROM logistica_foto"), "0") << name;
    EXPECT_EQ(s_->Row("SELECT count(*) FROM retirada_pedido"), "3") << name;
    EXPECT_EQ(s_->Row("SELECT count(*) FROM logistica"), "8") << name;
    EXPECT_EQ(s_->Row("SELECT status, imagem_assinatura FROM logistica WHERE cd_logistica = 1"), "D|") << name;
    EXPECT_EQ(Items("1"), "P1|5|1|0,P2|3|2|0,P3|4|3|7") << name;
  }

  std::unique_ptr<logisticstest::Server> s_;
};

// Status D with full quantities only stores the signature and photos. assinatura_romaneio and
// dt_finalizacao stay empty even though a romaneio signature was sent. The signature is named
// Assinatura_<cd_logistica> and photos Imagem_<cd_logistica_foto>.
TEST_F(DeliveryUpload, ADeliveryNotFinishedWithEveryQuantityDeliveredStoresOnlyItsPictures) {
  transfer::List list(transfer::ClassId::TListaLogistica);
  transfer::Record& delivery = Unchanged(list);
  delivery.Set(L::FAssinatura_Imagem, logisticstest::Base64("ASSINATURA"));
  delivery.Set(L::FAssinatura_Romaneio, "ignorada");
  Photo(list, delivery, "FOTO-A");
  Photo(list, delivery, "FOTO-B");
  rpctest::HttpReply reply = Send(list);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, "{\"result\":[true]}");

  EXPECT_EQ(s_->Row("SELECT status, dt_finalizacao, assinatura_romaneio, imagem_assinatura FROM logistica"
                    " WHERE cd_logistica = 1"),
            "D|||Assinatura_1.jpg");
  EXPECT_EQ(Items("1"), "P1|5|1|0,P2|3|2|0,P3|4|3|7");
  EXPECT_EQ(s_->Row("SELECT count(*) FROM retirada_pedido"), "3");
  EXPECT_EQ(s_->Rows("SELECT cd_logistica_foto, cd_logistica, cd_transportadora, dt_foto, arquivo_foto, latitude,"
                     " longitude, tipo_foto, cd_logistica_ausencia FROM logistica_foto ORDER BY 1"),
            (Texts{"1|1|1|05/01/2026 10:00:00|Imagem_1.jpg|-22,9|-47,06|E|",
                   "2|1|1|05/01/2026 10:00:00|Imagem_2.jpg|-22,9|-47,06|E|"}));
  EXPECT_EQ(s_->Files(), (Texts{"Imagens/Logistica/Assinatura/Assinatura_1.jpg", "Imagens/Logistica/Fotos/Imagem_1.jpg",
                                "Imagens/Logistica/Fotos/Imagem_2.jpg"}));
  EXPECT_EQ(s_->FileText("Imagens/Logistica/Assinatura/Assinatura_1.jpg"), "ASSINATURA");
  EXPECT_EQ(s_->FileText("Imagens/Logistica/Fotos/Imagem_2.jpg"), "FOTO-B");
  // The signature is logged before the photos, and one commit line closes the call.
  EXPECT_EQ(
      s_->LogFrom("Criando variáveis para receber logísticas..."),
      (Texts{"Criando variáveis para receber logísticas...",
             "Gravando imagem da assinatura: C:\\ERP\\Imagens\\Logistica\\Assinatura\\Assinatura_1.jpg",
             "Gravando foto da logística: 1 - Foto: C:\\ERP\\Imagens\\Logistica\\Fotos\\Imagem_1.jpg",
             "Gravando foto da logística: 1 - Foto: C:\\ERP\\Imagens\\Logistica\\Fotos\\Imagem_2.jpg",
             "Commit - Logística 1 processada com êxito !", "Processo Finalizado.", "----------------------------"}));
}

// Item 1 is delivered 3 of 5 with status F, after turning on the romaneio parameter. Withdrawal
// 900 is copied as 100001. The delivery the ERP creates for it holds the 2 still owed of P1, and
// delivery 1 keeps 3. The romaneio signature is upper-cased with its apostrophe kept, obs_entrega
// lands in obs_validacao, and the delivery is marked finished and validated.
TEST_F(DeliveryUpload, ThreeOfFiveSplitTheDeliveryAndTheFinishedDeliveryIsClosed) {
  s_->server->erp().Exec("UPDATE parametro SET valor = 'S' WHERE chave = 'AO_UTILIZA_CONTROLE_ROMANEIO'");
  transfer::List list(transfer::ClassId::TListaLogistica);
  transfer::Record& delivery =
      Delivery(list, "1", "F", {{"1", "0", "P1", "3", "5"}, {"2", "0", "P2", "3", "3"}, {"3", "7", "P3", "4", "4"}});
  delivery.Set(L::FAssinatura_Romaneio, "maria d'avila");
  delivery.Set(L::FDt_Entrega, "06/01/2026 14:30:00");
  delivery.Set(L::FObs_Entrega, "Portão azul");
  delivery.Set(L::FLatitude, "-22,91");
  delivery.Set(L::FLongitude, "-47,07");
  rpctest::HttpReply reply = Send(list);
  ASSERT_EQ(reply.body, "{\"result\":[true]}");

  // The withdrawal copied under the sequence's next number, today's date, every column as it was.
  EXPECT_EQ(s_->Row("SELECT nreg, cd_cliente, cd_cliente_autorizado, chave, sequencia, tipo, no_cliente, cpf, rg,"
                    " data_cadastro::timestamp > localtimestamp - interval '2 days', cd_documento, solicitacao_coleta, "
                    "pessoa, cd_operador,"
                    " cd_transportadora FROM retirada_pedido WHERE nreg > 902"),
            "100001|10|11|5001|0|V|Ana D'Ávila|123.456.789-00|12.345.678-9|1|DOC-1|N|F|3|1");
  // The ERP's delivery for the new withdrawal carries what is still owed; this one what was delivered.
  const std::string nova = s_->Row("SELECT cd_logistica FROM logistica WHERE cd_retirada = 100001");
  ASSERT_FALSE(nova.empty());
  EXPECT_EQ(Items(nova), "P1|2|1|0");
  EXPECT_EQ(Items("1"), "P1|3|1|0,P2|3|2|0,P3|4|3|7");
  EXPECT_EQ(s_->Row("SELECT status, dt_finalizacao IS NOT NULL, assinatura_romaneio,"
                    " to_char(dt_entrega, 'DD/MM/YYYY HH24:MI:SS'), obs_validacao, latitude, longitude, validado"
                    " FROM logistica WHERE cd_logistica = 1"),
            "F|1|MARIA D'AVILA|06/01/2026 14:30:00|Portão azul|-22,91|-47,07|S");
  EXPECT_EQ(s_->Files(), Texts{});
}

// Withdrawal 901 has null columns, and the copy keeps them null. P2 delivered 1 of 3 leaves 2 on
// the new delivery.
TEST_F(DeliveryUpload, AWithdrawalWithNullsIsCopiedAsItIs) {
  transfer::List list(transfer::ClassId::TListaLogistica);
  Delivery(list, "1", "D", {{"1", "0", "P1", "5", "5"}, {"2", "0", "P2", "1", "3"}}, "901");
  ASSERT_EQ(Send(list).body, "{\"result\":[true]}");
  EXPECT_EQ(s_->Row("SELECT nreg, cd_cliente, cd_cliente_autorizado, chave, sequencia, tipo, no_cliente, cpf,"
                    " cd_operador, cd_transportadora FROM retirada_pedido WHERE nreg > 902"),
            "100001|10||5001||V||||");
  EXPECT_EQ(Items(s_->Row("SELECT cd_logistica FROM logistica WHERE cd_retirada = 100001")), "P2|2|2|0");
  EXPECT_EQ(Items("1"), "P1|5|1|0,P2|1|2|0,P3|4|3|7");
}

// P1 is delivered in full and is not copied. P2 1,5 of 3 leaves 1,5, and P3 2 of 4,0 leaves 2. The
// copied P3 gets conferencia 0, while delivery 1 keeps 7.
TEST_F(DeliveryUpload, EachPartialItemIsSplitOnceBesideAFullyDeliveredUncheckedOne) {
  transfer::List list(transfer::ClassId::TListaLogistica);
  Delivery(list, "1", "D", {{"1", "0", "P1", "5", "5"}, {"2", "0", "P2", "1,5", "3"}, {"3", "0", "P3", "2", "4,0"}});
  ASSERT_EQ(Send(list).body, "{\"result\":[true]}");
  EXPECT_EQ(Items(s_->Row("SELECT cd_logistica FROM logistica WHERE cd_retirada = 100001")), "P2|1,5|2|0,P3|2|3|0");
  EXPECT_EQ(Items("1"), "P1|5|1|0,P2|1,5|2|0,P3|2|3|7");
}

// Delivery 1 writes two photos, then delivery 2 fails on item code "x". The whole call is undone,
// and both photo files are deleted in the order they were written, before the error line.
TEST_F(DeliveryUpload, AnErrorAfterTwoPhotosNamesThemBeforeTheErrorAndLeavesNothing) {
  transfer::List list(transfer::ClassId::TListaLogistica);
  transfer::Record& delivery = Unchanged(list);
  Photo(list, delivery, "FOTO-A");
  Photo(list, delivery, "FOTO-B");
  Delivery(list, "2", "F", {{"x", "0", "P1", "2", "2"}});
  ASSERT_EQ(Send(list).body, "{\"result\":[false]}");
  ExpectNothingWritten("after two photos");
  const Texts tail = s_->LogFrom("Deletando arquivo : C:\\ERP\\Imagens\\Logistica\\Fotos\\Imagem_1.jpg");
  EXPECT_EQ(tail, (Texts{"Deletando arquivo : C:\\ERP\\Imagens\\Logistica\\Fotos\\Imagem_1.jpg",
                         "Deletando arquivo : C:\\ERP\\Imagens\\Logistica\\Fotos\\Imagem_2.jpg",
                         "Erro: 'x' is not a valid integer value", "----------------------------"}));
}

// The first pass commits signature PRIMEIRA and Imagem_1. The second rewrites Assinatura_1 and
// writes Imagem_2, then fails on delivery 2. The file afterwards holds PRIMEIRA again, although
// the log lists Assinatura_1 among the deleted files.
TEST_F(DeliveryUpload, AFailingResendKeepsTheCommittedSignature) {
  for (const char* signature : {"PRIMEIRA", "SEGUNDA"}) {
    transfer::List list(transfer::ClassId::TListaLogistica);
    transfer::Record& delivery = Unchanged(list);
    delivery.Set(L::FAssinatura_Imagem, logisticstest::Base64(signature));
    Photo(list, delivery, signature);
    // The resend fails on a second delivery, after the first one's pictures were written.
    if (signature == std::string("SEGUNDA")) Delivery(list, "2", "D", {{"1", "0", "P1", "5.0", "2"}});
    EXPECT_EQ(Send(list).body, signature == std::string("SEGUNDA") ? "{\"result\":[false]}" : "{\"result\":[true]}");
  }
  EXPECT_EQ(s_->Files(),
            (Texts{"Imagens/Logistica/Assinatura/Assinatura_1.jpg", "Imagens/Logistica/Fotos/Imagem_1.jpg"}));
  EXPECT_EQ(s_->FileText("Imagens/Logistica/Assinatura/Assinatura_1.jpg"), "PRIMEIRA");
  const Texts tail = s_->LogFrom("Deletando arquivo : C:\\ERP\\Imagens\\Logistica\\Assinatura\\Assinatura_1.jpg");
  EXPECT_EQ(tail, (Texts{"Deletando arquivo : C:\\ERP\\Imagens\\Logistica\\Assinatura\\Assinatura_1.jpg",
                         "Deletando arquivo : C:\\ERP\\Imagens\\Logistica\\Fotos\\Imagem_2.jpg",
                         "Erro: '5.0' is not a valid floating point value", "----------------------------"}));
}

// Every case must leave the baseline, and the valid upload at the end shows the refusals blocked
// nothing.
TEST_F(DeliveryUpload, BadInputIsRefusedWithNothingWritten) {
  // A signature makes the delivery code part of a file name, so these cases reach the name check.
  auto withSignature = [](const std::string& cd) {
    transfer::List list(transfer::ClassId::TListaLogistica);
    Delivery(list, cd, "D", {{"1", "0", "P1", "5", "5"}}).Set(L::FAssinatura_Imagem, logisticstest::Base64("X"));
    return transfer::ToJSON(&list);
  };
  // Delivering 3 of 5 with a photo drives the call into the split path, which needs the
  // withdrawal.
  auto partial = [](const std::string& retirada, const char* quantidade = "3") {
    transfer::List list(transfer::ClassId::TListaLogistica);
    transfer::Record& delivery = Delivery(list, "1", "D", {{"1", "0", "P1", quantidade, "5"}}, retirada);
    Photo(list, delivery, "FOTO");
    return transfer::ToJSON(&list);
  };
  transfer::List nullSlot(transfer::ClassId::TListaLogistica);
  // A null entry in the list becomes the "Registro vazio (null)" case.
  nullSlot.Append(nullSlot.root(), transfer::TListaLogistica::FListaLogistica, nullptr);
  const std::string valid = partial("900");
  std::string wrongType = valid;
  // 19 is the length of "FCd_Logistica":"1" with its quotes. Replacing it wraps the code in an
  // array.
  wrongType.replace(wrongType.find("\"FCd_Logistica\":\"1\""), 19, "\"FCd_Logistica\":[\"1\"]");

  const struct {
    const char* name;
    std::string json;
    int status;
    const char* errorLine;  // the start of the log's error line; empty: refused before the method runs
  } cases[] = {
      {"malformed JSON", "{\"type\":\"utLogistica.TListaLogistica\",", 500, ""},
      {"an array where a text goes", wrongType, 500, "SincronizarLogistica - Erro:"},
      {"an empty slot", transfer::ToJSON(&nullSlot), 200, "Erro: Registro vazio (null)"},
      {"a path as the delivery code", withSignature("../../x"), 200, "Erro: Nome de arquivo inválido: "},
      {"SQL as the delivery code", withSignature("1' OR '1'='1"), 200, "Erro: "},
      {"a quantity with a decimal point", partial("900", "2.5"), 200,
       "Erro: '2.5' is not a valid floating point value"},
      {"an unknown withdrawal", partial("999"), 200,
       "Erro: Retirada 999 da logística 1 não encontrada para a entrega parcial."},
      {"a withdrawal the ERP makes no delivery for", partial("902"), 200,
       "Erro: Nenhuma logística criada para a retirada "},
  };
  // The cases share one server in order, so a case that wrote anything would also break the
  // baseline checks of every later case.
  for (const auto& c : cases) {
    rpctest::HttpReply reply = s_->Upload("SincronizarLogistica", c.json);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    if (c.status == 200) {
      EXPECT_EQ(reply.body, "{\"result\":[false]}") << c.name;
    }
    if (*c.errorLine) {
      const Texts log = liststest::LogTexts(*s_->server);
      // Searches from the end for the last line in either of the two error formats.
      const auto error = std::find_if(log.rbegin(), log.rend(), [](const std::string& line) {
        return line.starts_with("Erro: ") || line.starts_with("SincronizarLogistica - Erro:");
      });
      ASSERT_NE(error, log.rend()) << c.name;
      EXPECT_TRUE(error->starts_with(c.errorLine)) << c.name << ": " << *error;
    }
    ExpectNothingWritten(c.name);
  }
  EXPECT_EQ(s_->Upload("SincronizarLogistica", valid).body, "{\"result\":[true]}");
}

TEST_F(DeliveryUpload, TheImageFolderIsTheSameWithOrWithoutItsTrailingBackslashAndAnEmptyListCommits) {
  // Both folder texts must give the same file paths. Photo numbering runs on across the two calls,
  // giving Imagem_1 and then Imagem_2. Each photo's bytes are the folder text itself.
  for (const char* caminho : {"C:\\ERP\\Imagens", "C:\\ERP\\Imagens\\"}) {
    s_->server->erp().Exec(std::string("UPDATE parametro SET valor = '") + caminho +
                           "' WHERE chave = 'CAMINHO_IMAGEM'");
    transfer::List list(transfer::ClassId::TListaLogistica);
    Photo(list, Unchanged(list), caminho);
    ASSERT_EQ(Send(list).body, "{\"result\":[true]}") << caminho;
  }
  EXPECT_EQ(s_->Files(), (Texts{"Imagens/Logistica/Fotos/Imagem_1.jpg", "Imagens/Logistica/Fotos/Imagem_2.jpg"}));

  transfer::List empty(transfer::ClassId::TListaLogistica);
  ASSERT_EQ(Send(empty).body, "{\"result\":[true]}");
  // An empty list still commits. Its commit line names no code, hence the double space, and two
  // closing lines follow.
  EXPECT_EQ(s_->LogFrom("Commit - Logística  processada com êxito !").size(), 3u);
  // A body of "null" returns false and ends the log with the missing-list message.
  EXPECT_EQ(s_->Upload("SincronizarLogistica", "null").body, "{\"result\":[false]}");
  EXPECT_EQ(liststest::LogTexts(*s_->server).back(), "Lista logística não associada!");
}

}  // namespace
