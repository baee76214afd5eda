// GerarPDF over HTTP: a 60-item quotation rendered, its pages drawn with pdftoppm and read with
// pdftotext; the file kept in Relatorio/ equals the answer; bad codes and headless quotations refused.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "list_client.h"
#include "order_client.h"

namespace {

namespace fs = std::filesystem;
using namespace orderstest;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, because the
// stream then yields nothing.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Returns names only, not paths, in the iterator's order. The error_code overload makes a missing
// or unreadable folder give an empty list instead of throwing, so the refusal test also passes
// when Relatorio was never created.
std::vector<std::string> Files(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
  return names;
}

// Decoded GerarPDF reply. size stays -1 and bytes stays empty unless the call answered 200 with a
// JSON result.
struct PdfAnswer {
  int status = 0;
  std::string body;
  long long size = -1;
  std::string bytes;
};

// Calls GerarPDF through its REST path, with the quotation code as the second segment and the
// operator as the fourth. The result is read as a two-element array: element 0 is the length the
// server reports, and element 1 is an array of numbers, each cast to one byte. For example,
// [37,80,68,70,45] gives "%PDF-". A non-200 status, or a body without result, returns only the
// status and the body.
PdfAnswer GerarPDF(rpctest::HttpClient& client, const std::string& codigo, const std::string& operador) {
  rpctest::HttpReply reply = client.Get(rpctest::RestPath("GerarPDF", {"C", codigo, "1", operador}));
  PdfAnswer answer{reply.status, reply.body};
  if (reply.status != 200) return answer;
  rapidjson::Document doc;
  doc.Parse(reply.body.c_str(), reply.body.size());
  if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("result")) return answer;
  const auto& result = doc["result"];
  answer.size = result[0].GetInt64();
  for (const auto& byte : result[1].GetArray()) answer.bytes.push_back(static_cast<char>(byte.GetUint()));
  return answer;
}

// The text of one page, laid out as on paper.
std::string PageText(const fs::path& pdf, int page) {
  // Giving -f and -l the same number limits the output to that page. -layout keeps columns on
  // their lines, so a caption and its value share one line for LineWith. The trailing "-" writes
  // to standard output.
  const std::string command = "pdftotext -enc UTF-8 -layout -f " + std::to_string(page) + " -l " +
                              std::to_string(page) + " '" + pdf.string() + "' -";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char buffer[4096];
  // Reads the pipe in 4096-byte chunks until fread returns 0.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  // A nonzero exit, such as for a page past the end, gives an empty string, so later finds fail
  // instead of matching partial text.
  return pclose(pipe) == 0 ? text : std::string();
}

// The line of a page's text that holds caption, from position from on ("" when absent).
std::string LineWith(const std::string& page, const std::string& caption, std::size_t from = 0) {
  const std::size_t at = page.find(caption, from);
  if (at == std::string::npos) return {};
  const std::size_t begin = page.rfind('\n', at);
  const std::size_t end = page.find('\n', at);
  // For page "a\nTotal: 5\nb" and caption "Total", begin is the first newline and end the second,
  // so the result is "Total: 5". On the last line end is npos and substr takes the rest.
  return page.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1));
}

// Today's date in this process's local time zone as dd/mm/yyyy, the form the footer is searched
// for. localtime_r fills the local struct rather than a shared static one.
std::string Today() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%d/%m/%Y", &local);
  return text;
}

// Quotation 123 of kQuotationFixture has 60 items, which the report must split 53 and 7 over two
// pages.
TEST(QuotationPdf, SixtyItemsOnPagesWithTheirHeaderAndTheTotalsAfterTheLastItem) {
  auto server = StartServer();
  server->erp().Exec(kQuotationFixture);
  rpctest::HttpClient client(server->http());
  const PdfAnswer answer = GerarPDF(client, "123", "7");
  ASSERT_EQ(answer.status, 200) << answer.body.substr(0, 400);
  ASSERT_EQ(answer.bytes.substr(0, 5), "%PDF-");
  // The length reported in result[0] must match the number of bytes actually sent.
  EXPECT_EQ(answer.size, static_cast<long long>(answer.bytes.size()));

  const fs::path folder = server->home() / "Relatorio";
  const fs::path file = folder / "Operador_7_Cotacao.pdf";
  EXPECT_EQ(ReadFile(file), answer.bytes) << "the file kept is the one answered";
  // Exactly one name in Relatorio shows that any working file was removed or renamed into the kept
  // one.
  EXPECT_EQ(Files(folder), std::vector<std::string>{"Operador_7_Cotacao.pdf"}) << "no temporary file remains";
  const std::vector<std::string> log = liststest::LogTexts(*server);
  // The log names the absolute path, so the expected line is built from fs::absolute of the same
  // file.
  EXPECT_NE(std::find(log.begin(), log.end(), "Gerando PDF: " + fs::absolute(file).string()), log.end());

  // The answer is copied to a separate folder, so rendering adds nothing to Relatorio, whose
  // content was checked above.
  const fs::path work = server->home() / "render";
  fs::create_directories(work);
  const fs::path pdf = work / "cotacao.pdf";
  std::ofstream(pdf, std::ios::binary) << answer.bytes;
  // pdftoppm writes one PNG per page, named from the prefix "page", so counting PNGs counts pages.
  ASSERT_EQ(std::system(("pdftoppm -r 60 -png '" + pdf.string() + "' '" + (work / "page").string() + "'").c_str()), 0);
  std::vector<std::string> pngs;
  for (const std::string& name : Files(work)) {
    if (name.ends_with(".png")) pngs.push_back(name);
  }
  ASSERT_EQ(pngs.size(), 2u) << "53 items fit under the title on the first page, 7 and the totals on the second";
  // A lower bound on each PNG's size, so a page that renders almost empty fails.
  for (const std::string& png : pngs) EXPECT_GT(fs::file_size(work / png), 2000u) << png;

  // Both pages must repeat the column captions and carry the printing date.
  const std::string first = PageText(pdf, 1), second = PageText(pdf, 2);
  for (const std::string* page : {&first, &second}) {
    for (const char* caption : {"Produto", "Prod. Original", "Descrição", "Qtde", "Vl. Unitário", "Vl. Total"}) {
      EXPECT_NE(page->find(caption), std::string::npos) << caption << " on every page:\n" << *page;
    }
    EXPECT_NE(page->find(Today()), std::string::npos) << "printing date in the footer";
  }
  EXPECT_NE(first.find("Página 1"), std::string::npos);
  EXPECT_NE(second.find("Página 2"), std::string::npos);
  // Header fields expected on the first page are company, client, delivery address and sample item
  // values. 101,25 is item 1 (100·1 + 1,25·1²), and 1.001,25 is item 9 (900 + 101,25).
  for (const char* text :
       {"RELATÓRIO DE COTAÇÃO", "Cotação", "123", "05/03/2026", "Comércio Exemplo Ltda",
        "Rua das Acácias, 12 - Centro - São Paulo /SP", "(11) 3333-4444 - CNPJ: 12.345.678/0001-90",
        "Padaria São João Conceição", "12.345.678-9", "123.456.789-09", "Rua Ipê Amarelo", "Jardim Paraíso",
        "compras@padaria.com.br", "(19) 99876-5432", "Válvula de pressão ação nº 1", "101,25", "1.001,25"}) {
    EXPECT_NE(first.find(text), std::string::npos) << text << " on the first page:\n" << first;
  }
  EXPECT_EQ(second.find("RELATÓRIO DE COTAÇÃO"), std::string::npos) << "the title band opens the first page only";
  EXPECT_EQ(first.find("Total geral:"), std::string::npos);
  EXPECT_EQ(first.find("Av. Cobrança"), std::string::npos) << "the delivery address, not the billing one";
  for (const std::string* page : {&first, &second}) {
    EXPECT_EQ(page->find("Rejeitado"), std::string::npos) << "a rejected item is not printed";
  }

  // Items follow their sequence (set here against their record numbers), the totals the last one.
  const std::size_t item53 = first.find("V53 "), item54 = second.find("V54 "), item60 = second.find("V60 ");
  // The trailing space in "V53 " keeps a code from matching the start of a longer one, as "V6"
  // would inside "V60". Item 53 must end page 1 and item 54 must open page 2.
  ASSERT_NE(item53, std::string::npos) << first;
  EXPECT_EQ(first.find("V54 "), std::string::npos);
  ASSERT_NE(item54, std::string::npos) << second;
  ASSERT_NE(item60, std::string::npos) << second;
  EXPECT_LT(item54, item60);
  // Later captions are searched from this position on page 2, so LineWith cannot pick an earlier
  // line with the same words.
  const std::size_t totals = second.find("Valor total:");
  ASSERT_NE(totals, std::string::npos) << second;
  EXPECT_LT(item60, totals);
  EXPECT_NE(second.find("10.500,00"), std::string::npos) << "item 60: 60 x 175,00";
  // Items: sum of 100 g + 1.25 g² = 275.262,50; total: that, the service not rejected (180), the IPI
  // (183) and the ICMS-ST (91,50).
  const struct {
    const char* caption;
    const char* value;
  } lines[] = {{"Valor total:", "275.262,50"},
               {"Valor frete:", "25,50"},
               {"Descontos:", "10,00"},
               {"Total de IPI:", "183,00"},
               {"Total de ICMS de subst.", "91,50"},
               {"Total geral:", "275.717,00"},
               {"Forma de pagamento:", "30/60 dias"},
               {"Tipo de pagamento:", "Boleto bancário"}};
  // Each caption's line, found from the totals on, must contain its value. The items sum to
  // 183.000 (100 × 1830) plus 1,25 × 73.810 (the sum of g² for 1..60). The expected Total geral is
  // 275.262,50 + 180 + 183,00 + 91,50, which leaves the 25,50 freight and the 10,00 discount out
  // of that sum.
  for (const auto& line : lines) {
    EXPECT_NE(LineWith(second, line.caption, totals).find(line.value), std::string::npos)
        << line.caption << " " << line.value << "\n"
        << second;
  }
}

// Quotation 127 holds only services. Its items total 0,00 while Total geral is 50,00, all on a
// single page.
TEST(QuotationPdf, AQuotationOfServicesAloneHasItsTotal) {
  auto server = StartServer();
  server->erp().Exec(kQuotationFixture);
  rpctest::HttpClient client(server->http());
  const PdfAnswer answer = GerarPDF(client, "127", "7");
  ASSERT_EQ(answer.status, 200) << answer.body.substr(0, 400);
  // Reads the file kept in Relatorio rather than the reply; the first test shows the two are
  // equal.
  const std::string page = PageText(server->home() / "Relatorio" / "Operador_7_Cotacao.pdf", 1);
  EXPECT_NE(LineWith(page, "Valor total:").find("0,00"), std::string::npos) << page;
  EXPECT_NE(LineWith(page, "Total geral:").find("50,00"), std::string::npos) << page;
  EXPECT_NE(page.find("Página 1"), std::string::npos);
}

// The first seven cases refuse operators with separators, dots, a blank or nothing as operator
// errors. The next two refuse non-numeric codes as quotation errors. The last four refuse
// quotations with no matching record, or with a missing client address, payment type or company,
// under one message.
TEST(QuotationPdf, BadCodesAndHeadlessQuotationsAreRefusedAndNothingIsWritten) {
  auto server = StartServer();
  server->erp().Exec(kQuotationFixture);
  rpctest::HttpClient client(server->http());
  const struct {
    const char* name;
    std::string codigo, operador, error;
  } cases[] = {
      {"parent folder", "123", "../7", "código de operador inválido"},
      {"sub folder", "123", "a/b", "código de operador inválido"},
      {"dot dot", "123", "..", "código de operador inválido"},
      {"backslash", "123", "..\\7", "código de operador inválido"},
      {"absolute path", "123", "/tmp/x", "código de operador inválido"},
      {"empty operator", "123", "", "código de operador inválido"},
      {"blank", "123", "7 ", "código de operador inválido"},
      {"code not a number", "12a", "7", "código de cotação inválido"},
      {"SQL-looking code", "123 OR 1=1", "7", "código de cotação inválido"},
      {"unknown quotation", "999", "7", "a cotação 999 não existe ou está sem endereço"},
      {"client without address", "124", "7", "a cotação 124 não existe ou está sem endereço"},
      {"unknown payment type", "125", "7", "a cotação 125 não existe ou está sem endereço"},
      {"unknown company", "126", "7", "a cotação 126 não existe ou está sem endereço"},
  };
  const fs::path folder = server->home() / "Relatorio";
  // After every refusal Relatorio must hold no file; Files also gives an empty list when the
  // folder does not exist.
  for (const auto& c : cases) {
    const PdfAnswer answer = GerarPDF(client, c.codigo, c.operador);
    EXPECT_EQ(answer.status, 500) << c.name;
    EXPECT_NE(answer.body.find(c.error), std::string::npos) << c.name << ": " << answer.body;
    EXPECT_TRUE(Files(folder).empty()) << c.name;
  }
  // Nothing named after the last segment of "../7" may appear beside the server home.
  EXPECT_FALSE(fs::exists(server->home().parent_path() / "7_Cotacao.pdf"));
  // The session goes on, and a later report of the same operator replaces the earlier one.
  ASSERT_EQ(GerarPDF(client, "123", "7").status, 200);
  // Changing the freight makes the next PDF differ, so its equality with the kept file shows the
  // earlier report was overwritten under the same name.
  server->erp().Exec("UPDATE cotacao SET vl_frete = 1234.5 WHERE cd_cotacao = 123");
  const PdfAnswer second = GerarPDF(client, "123", "7");
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(ReadFile(folder / "Operador_7_Cotacao.pdf"), second.bytes);
}

}  // namespace
