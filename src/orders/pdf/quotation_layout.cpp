// Lays the quotation out on A4 pages: margins of 10 mm, bands stacked from the top, a new page (with
// its header and footer) whenever the next band does not fit above the page footer.
#include "orders/pdf/quotation_layout.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace orders::pdf {

namespace {

// kWidth is 210 minus two 10 mm margins. kBodyBottom is 297 - 10 - 7 = 280 mm, the line where the
// page footer begins.
constexpr double kMargin = 10;
constexpr double kWidth = 190;
constexpr double kTitleHeight = 37.3;
constexpr double kPageHeaderHeight = 8.1;
constexpr double kItemHeight = 4.2;
constexpr double kTotalsHeight = 33.2;
constexpr double kPageFooterHeight = 7;
constexpr double kBodyBottom = PdfDocument::kPageHeight - kMargin - kPageFooterHeight;

// An exact decimal in hundred-thousandths of a unit: sums of money stay exact.
using Scaled = std::int64_t;
// Five decimal places, so one unit is stored as 100000.
constexpr int kScaleDigits = 5;

// The decimal text is parsed directly, so money does not pass through a double when the value is a
// number. Example: "12.345678" gives 12, then 34567, and the sixth digit 8 rounds up to 1234568.
// Digits beyond the sixth are ignored. Other non-null values go through std::to_string, which
// prints six decimals.
Scaled ToScaled(const db::Value& value) {
  if (value.isNull()) return 0;
  const std::string text = value.isNumber() ? value.number() : std::to_string(db::AsFloat(value));
  std::string_view s = text;
  const bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  Scaled whole = 0, fraction = 0;
  std::size_t i = 0;
  for (; i < s.size() && s[i] != '.'; ++i) whole = whole * 10 + (s[i] - '0');
  int digits = 0;
  bool roundUp = false;
  // The initial ++i skips the '.'. Without one, i already equals the size and the loop does not
  // run.
  for (++i; i < s.size(); ++i, ++digits) {
    if (digits < kScaleDigits) {
      fraction = fraction * 10 + (s[i] - '0');
    } else if (digits == kScaleDigits) {
      roundUp = s[i] >= '5';
    }
  }
  // A short fraction is padded: "3.1" gives fraction 10000, so the result is 310000.
  for (; digits < kScaleDigits; ++digits) fraction *= 10;
  Scaled result = whole * 100000 + fraction + (roundUp ? 1 : 0);
  return negative ? -result : result;
}

std::string FormatScaled(Scaled value) {
  const bool negative = value < 0;
  // Negating through unsigned keeps the most negative int64 from overflowing.
  std::uint64_t magnitude = negative ? -static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // 12.34567 is 1234567, which becomes (1234567 + 500) / 1000 = 1235 cents, printed as "12,35".
  std::uint64_t cents = (magnitude + 500) / 1000;  // half away from zero
  std::string whole = std::to_string(cents / 100);
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A dot goes before each group of three digits counted from the right, so cents 123456789
    // print as "1.234.567,89".
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back('.');
    grouped.push_back(whole[i]);
  }
  char fraction[4];
  std::snprintf(fraction, sizeof fraction, ",%02u", static_cast<unsigned>(cents % 100));
  // A negative amount that rounds to zero cents prints as "0,00" without a sign.
  return (negative && cents != 0 ? "-" : "") + grouped + fraction;
}

std::string PrintedAt(const db::DateTime& t) {
  char text[32];
  // DD/MM/YYYY HH:MM:SS, for the footer of every page.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
  return text;
}

const TextStyle kCaption{8, false, kMaroon};
const TextStyle kValue{8};

// data_ is a reference, so the QuotationData must outlive the report. RenderQuotation keeps it
// alive by rendering within one expression.
class QuotationReport {
 public:
  QuotationReport(const QuotationData& data, const FontFiles& fonts, const db::DateTime& printedAt)
      : data_(data), doc_(fonts), printedAt_(PrintedAt(printedAt)) {}

  // The totals sum the exact scaled values and round once. The lines are rounded one by one, so
  // the printed lines can differ from the total by a cent.
  std::string Render() {
    NewPage();
    Scaled totalLiquido = 0, totalIpi = 0, totalIcmsSub = 0;
    for (const db::Row& item : data_.items) {
      // An item is moved to a new page when its 4.2 mm would pass 280 mm.
      if (y_ + kItemHeight > kBodyBottom) NewPage();
      ItemBand(item);
      totalLiquido += ToScaled(item["VL_TOTAL_LIQUIDO"]);
      totalIpi += ToScaled(item["VL_IPI"]);
      totalIcmsSub += ToScaled(item["VL_ICMS_SUB"]);
    }
    // The totals band is kept whole; with under 33.2 mm left above the footer, it starts a new
    // page.
    if (y_ + kTotalsHeight > kBodyBottom) NewPage();
    TotalsBand(totalLiquido, totalIpi, totalIcmsSub);
    return doc_.Save();
  }

 private:
  // Reads the first row of the header result.
  std::string Header(std::string_view column) const { return data_.header.row(0).Text(column); }

  // Text at (x, y) of the current band.
  void Put(double x, double y, double w, double h, std::string_view text, const TextStyle& style) {
    doc_.Text(kMargin + x, y_ + y, w, h, text, style);
  }

  // The title band opens the first page only; every page has its header and footer.
  void NewPage() {
    doc_.AddPage();
    PageFooter();
    y_ = kMargin;
    if (doc_.pageCount() == 1) TitleBand();
    PageHeader();
  }

  void TitleBand() {
    const db::Value& logo = data_.header.Field("LOGOTIPO");
    // A logo that is not PNG or JPEG leaves its space blank, because Picture's false return is
    // ignored.
    if (logo.isText()) doc_.Picture(kMargin + 3, y_ + 2, 35, 15, logo.text());
    Put(44, 2, 94.7, 4, Header("NOME_EMPRESA"), kValue);
    Put(44, 7, 94.7, 4, Header("ENDERECO_EMPRESA"), kValue);
    Put(44, 12, 94.7, 4, Header("DADOS_EMPRESA"), kValue);
    Put(142, 0, 46, 5, "Cotação", {10, false, kMaroon, Align::kCenter});
    Put(142, 5.3, 45.7, 6, Header("CD_COTACAO"), {10, false, kBlack, Align::kCenter});
    Put(142, 12, 45.7, 4, Header("DT_COTACAO"), {8, false, kBlack, Align::kCenter});
    doc_.FillBox(kMargin, y_ + 18, kWidth, 5, kGrey);
    Put(0, 18, kWidth, 5, "RELATÓRIO DE COTAÇÃO", {8, true, kWhite, Align::kCenter});
    const struct {
      double y, x;
      const char* caption;
      double valueX, valueW;
      const char* column;
    } fields[] = {
        {23.3, 1, "Cliente:", 11.5, 79.7, "NOME_CLIENTE"},  {23.3, 92.8, "RG/IE:", 102.4, 37.5, "RG"},
        {23.3, 141, "CPF/CNPJ:", 156, 33.7, "CPF"},         {28.3, 1, "Endereço:", 14.7, 51.7, "DS_ENDERECO"},
        {28.3, 67.6, "Número:", 79.1, 12.7, "NR_ENDERECO"}, {28.3, 92.8, "Bairro:", 101.9, 38, "BAIRRO"},
        {28.3, 141, "Cidade:", 151.2, 26.5, "CIDADE"},      {28.3, 178.3, "UF:", 184.4, 5.6, "ESTADO"},
        {33.3, 1, "E-mail:", 11.1, 79.7, "EMAIL"},          {33.3, 92.8, "Telefone:", 105.7, 34.3, "TELEFONE"},
        {33.3, 141, "Celular:", 151.7, 38, "CELULAR"},
    };
    for (const auto& f : fields) {
      // Each caption box runs up to its value's x, so the caption ends where the value starts.
      Put(f.x, f.y, f.valueX - f.x, 4, f.caption, kCaption);
      Put(f.valueX, f.y, f.valueW, 4, Header(f.column), kValue);
    }
    y_ += kTitleHeight;
  }

  void PageHeader() {
    doc_.Rule(kMargin, y_, kMargin + kWidth, y_);
    doc_.Rule(kMargin, y_ + 6.1, kMargin + kWidth, y_ + 6.1);
    const TextStyle caption{9, false, kMaroon};
    Put(1, 1.2, 28, 4, "Produto", caption);
    Put(30, 1.2, 28, 4, "Prod. Original", caption);
    Put(59, 1.2, 78, 4, "Descrição", caption);
    Put(138, 1.2, 13, 4, "Qtde", caption);
    Put(152, 1.2, 21, 4, "Vl. Unitário", caption);
    Put(173.5, 1.2, 16.5, 4, "Vl. Total", caption);
    y_ += kPageHeaderHeight;
  }

  void ItemBand(const db::Row& item) {
    Put(1, 0, 24.7, kItemHeight, item.Text("CD_PRODUTO"), kValue);
    Put(30, 0, 26.7, kItemHeight, item.Text("CD_PRODUTO_ORIGINAL"), kValue);
    Put(59, 0, 76.7, kItemHeight, item.Text("NO_PRODUTO"), kValue);
    Put(137, 0, 11.7, kItemHeight, item.Text("QUANTIDADE"), {8, false, kBlack, Align::kCenter});
    Put(150, 0, 17.7, kItemHeight, FormatMoney(item["VL_UNITARIO_ACRES"]), {8, false, kBlack, Align::kRight});
    Put(170, 0, 19.7, kItemHeight, FormatMoney(item["VL_TOTAL_LIQUIDO"]), {8, false, kBlack, Align::kRight});
    y_ += kItemHeight;
  }

  // Valor total, IPI and ICMS come from the item sums. Frete, Descontos and Total geral are header
  // columns printed as stored.
  void TotalsBand(Scaled totalLiquido, Scaled totalIpi, Scaled totalIcmsSub) {
    const TextStyle caption{8, false, kMaroon, Align::kRight};
    const TextStyle money{8, false, kBlack, Align::kRight};
    const db::Row header = data_.header.row(0);
    const struct {
      double y;
      const char* caption;
      std::string value;
    } lines[] = {
        {1, "Valor total:", FormatScaled(totalLiquido)},
        {6.2, "Valor frete:", FormatMoney(header["VL_FRETE"])},
        {11.7, "Descontos:", FormatMoney(header["VL_TOTAL_DESCONTO"])},
        {17, "Total de IPI:", FormatScaled(totalIpi)},
        {22, "Total de ICMS de subst.", FormatScaled(totalIcmsSub)},
        {28.2, "Total geral:", FormatMoney(header["VALOR_TOTAL_PROPOSTA"])},
    };
    for (const auto& line : lines) {
      Put(120, line.y, 48, 4, line.caption, caption);
      Put(170, line.y, 19.7, 4, line.value, money);
    }
    Put(8, 6.2, 30, 4, "Forma de pagamento:", caption);
    Put(38.5, 6.2, 80, 4, Header("DESCRICAO"), kValue);
    Put(8, 11, 30, 4, "Tipo de pagamento:", caption);
    Put(38.5, 11, 80, 4, Header("DS_TIPO_PAGTO"), kValue);
    y_ += kTotalsHeight;
  }

  void PageFooter() {
    // The footer rule lies on kBodyBottom, and its text fills 281 to 285 mm.
    const double top = kBodyBottom;
    doc_.Rule(kMargin, top, kMargin + kWidth, top);
    doc_.Text(kMargin, top + 1, 80, 4, printedAt_, kValue);
    doc_.Text(kMargin + kWidth - 60, top + 1, 60, 4, "Página " + std::to_string(doc_.pageCount()),
              {8, false, kBlack, Align::kRight});
  }

  const QuotationData& data_;
  PdfDocument doc_;
  std::string printedAt_;
  // Top of the next band in millimetres from the page top. Every band adds its height after
  // drawing.
  double y_ = kMargin;
};

}  // namespace

// A null value prints as empty rather than "0,00".
std::string FormatMoney(const db::Value& value) {
  return value.isNull() ? std::string() : FormatScaled(ToScaled(value));
}

std::string RenderQuotation(const QuotationData& data, const FontFiles& fonts, const db::DateTime& printedAt) {
  return QuotationReport(data, fonts, printedAt).Render();
}

}  // namespace orders::pdf
