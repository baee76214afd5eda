// libharu behind PdfDocument: millimetres from the top left, an embedded font, errors as PdfError.
#include "orders/pdf/pdf_canvas.h"

#include <hpdf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

#include "text/utf8.h"

namespace orders::pdf {

namespace {

// 72 points per inch over 25.4 mm per inch, so 10 mm is about 28.35 pt.
constexpr double kPointsPerMm = 72.0 / 25.4;
double Pt(double mm) { return mm * kPointsPerMm; }

// The characters Windows-1252 places at 0x80-0x9F.
constexpr std::array<char32_t, 32> kWin1252High = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// Candidates are tried in order, and the first pair whose regular and bold files both exist wins.
FontFiles FindReportFont() {
  const std::array<FontFiles, 2> candidates = {
      FontFiles{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"},
      FontFiles{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}};
  for (const FontFiles& f : candidates) {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    if (std::filesystem::is_regular_file(f.regular, ec) && std::filesystem::is_regular_file(f.bold, ec)) return f;
  }
  throw PdfError("GerarPDF: nenhuma fonte TrueType encontrada (instale fonts-liberation ou fonts-dejavu-core).");
}

// Code points below 0x80 and from 0xA0 to 0xFF keep their value as one byte, so "é" (U+00E9)
// becomes 0xE9. U+0080 to U+009F are absent from the table and become '?'. Invalid UTF-8 also
// gives '?'.
std::string ToWin1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = in + utf8.size();
  while (in < end) {
    const text::Utf8Sequence s = text::DecodeUtf8(in, end);
    in += s.length;
    const char32_t c = s.codePoint;
    if (!s.valid) {
      out.push_back('?');
    } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.push_back(static_cast<char>(c));
    } else {
      const auto it = std::find(kWin1252High.begin(), kWin1252High.end(), c);
      // The position found in the table gives the byte: index 3 becomes 0x83.
      out.push_back(c != 0 && it != kWin1252High.end() ? static_cast<char>(0x80 + (it - kWin1252High.begin())) : '?');
    }
  }
  return out;
}

// error and detail keep the first libharu error raised since the last Check. HPDF_OK means none is
// pending.
struct PdfDocument::State {
  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;
  HPDF_Font regular = nullptr, bold = nullptr;
  HPDF_STATUS error = HPDF_OK, detail = 0;
};

// The fonts are embedded (HPDF_TRUE) and used with CP1252, the encoding ToWin1252 produces. A
// Check after each load stops at the first failing file.
PdfDocument::PdfDocument(const FontFiles& fonts) : state_(std::make_unique<State>()) {
  // libharu reports through a callback; the first error is kept and turned into an exception after
  // the call that raised it.
  const HPDF_Error_Handler onError = [](HPDF_STATUS error, HPDF_STATUS detail, void* user) {
    auto* state = static_cast<State*>(user);
    if (state->error == HPDF_OK) {
      state->error = error;
      state->detail = detail;
    }
  };
  // The State address becomes libharu's user data. It stays fixed because State lives behind
  // unique_ptr and copying is deleted.
  state_->doc = HPDF_New(onError, state_.get());
  if (state_->doc == nullptr) throw PdfError("GerarPDF: não foi possível iniciar o documento PDF.");
  HPDF_SetCompressionMode(state_->doc, HPDF_COMP_ALL);
  const char* regular = HPDF_LoadTTFontFromFile(state_->doc, fonts.regular.c_str(), HPDF_TRUE);
  Check("fonte");
  const char* bold = HPDF_LoadTTFontFromFile(state_->doc, fonts.bold.c_str(), HPDF_TRUE);
  Check("fonte");
  state_->regular = HPDF_GetFont(state_->doc, regular, "CP1252");
  state_->bold = HPDF_GetFont(state_->doc, bold, "CP1252");
  Check("fonte");
}

// HPDF_Free releases the whole document, including its pages, fonts and images.
PdfDocument::~PdfDocument() {
  if (state_->doc != nullptr) HPDF_Free(state_->doc);
}

// The pending error is cleared before throwing, so a later call on the same document is not blamed
// for it. The message shows the error in four hex digits and the detail in decimal.
void PdfDocument::Check(const char* what) {
  if (state_->error == HPDF_OK) return;
  char code[64];
  std::snprintf(code, sizeof code, "0x%04X/%u", static_cast<unsigned>(state_->error),
                static_cast<unsigned>(state_->detail));
  state_->error = HPDF_OK;
  throw PdfError(std::string("GerarPDF: erro do gerador de PDF (") + what + ", " + code + ").");
}

// Every drawing method uses the page from the most recent AddPage, so AddPage must come before any
// drawing.
void PdfDocument::AddPage() {
  state_->page = HPDF_AddPage(state_->doc);
  HPDF_Page_SetSize(state_->page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
  Check("página");
  ++pages_;
}

void PdfDocument::Text(double x, double y, double w, double h, std::string_view utf8, const TextStyle& style) {
  std::string text = ToWin1252(utf8);
  if (text.empty()) return;
  HPDF_Page page = state_->page;
  HPDF_Font font = style.bold ? state_->bold : state_->regular;
  HPDF_Page_SetFontAndSize(page, font, style.size);
  const double room = Pt(w);
  // No word wrap: what does not fit is cut off, as a report field clips its text.
  while (!text.empty() && HPDF_Page_TextWidth(page, text.c_str()) > room) text.pop_back();
  const double width = HPDF_Page_TextWidth(page, text.c_str());
  double left = Pt(x);
  if (style.align == Align::kCenter) left += (room - width) / 2;
  if (style.align == Align::kRight) left += room - width;
  // Font metrics are in thousandths of the size; at size 8, an ascent of 900 gives 7.2 pt.
  const double ascent = HPDF_Font_GetAscent(font) * style.size / 1000.0;
  const double descent = -HPDF_Font_GetDescent(font) * style.size / 1000.0;
  // PDF y grows upward from the bottom, so the box top is the page height minus y. Half of the
  // spare height is then taken off to centre the text vertically.
  const double top = Pt(kPageHeight - y) - (Pt(h) - (ascent + descent)) / 2;
  HPDF_Page_SetRGBFill(page, style.color.r, style.color.g, style.color.b);
  HPDF_Page_BeginText(page);
  // The baseline sits one ascent below the top of the centred text.
  HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(left), static_cast<HPDF_REAL>(top - ascent), text.c_str());
  HPDF_Page_EndText(page);
  Check("texto");
}

void PdfDocument::Rule(double x1, double y1, double x2, double y2, double widthMm) {
  HPDF_Page page = state_->page;
  HPDF_Page_SetRGBStroke(page, 0, 0, 0);
  HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(Pt(widthMm)));
  // Both ends are flipped from top-left millimetres to bottom-left points.
  HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(Pt(x1)), static_cast<HPDF_REAL>(Pt(kPageHeight - y1)));
  HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(Pt(x2)), static_cast<HPDF_REAL>(Pt(kPageHeight - y2)));
  HPDF_Page_Stroke(page);
  Check("linha");
}

void PdfDocument::FillBox(double x, double y, double w, double h, Color color) {
  HPDF_Page page = state_->page;
  HPDF_Page_SetRGBFill(page, color.r, color.g, color.b);
  // libharu rectangles start at their lower-left corner, which lies y + h from the top of the
  // page.
  HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(Pt(x)), static_cast<HPDF_REAL>(Pt(kPageHeight - y - h)),
                      static_cast<HPDF_REAL>(Pt(w)), static_cast<HPDF_REAL>(Pt(h)));
  HPDF_Page_Fill(page);
  Check("faixa");
}

bool PdfDocument::Picture(double x, double y, double w, double h, std::string_view bytes) {
  const auto* data = reinterpret_cast<const HPDF_BYTE*>(bytes.data());
  const auto size = static_cast<HPDF_UINT>(bytes.size());
  HPDF_Image image = nullptr;
  // The format is chosen by signature: 8 bytes for PNG, 3 for JPEG. The data must be longer than
  // the signature.
  if (bytes.size() > 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
    image = HPDF_LoadPngImageFromMem(state_->doc, data, size);
  } else if (bytes.size() > 3 && bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) {
    image = HPDF_LoadJpegImageFromMem(state_->doc, data, size);
  } else {
    return false;
  }
  if (image == nullptr) {
    // A damaged logo costs the picture, not the report.
    state_->error = HPDF_OK;
    HPDF_ResetError(state_->doc);
    return false;
  }
  const double iw = HPDF_Image_GetWidth(image), ih = HPDF_Image_GetHeight(image);
  // An image reporting zero size returns false without drawing anything.
  if (iw <= 0 || ih <= 0) return false;
  // The smaller ratio fits the box without distortion. A 35 x 15 box with a 350 x 100 image gives
  // scale 0.1, so 35 x 10 is drawn, 2.5 below the box top.
  const double scale = std::min(w / iw, h / ih);
  const double dw = iw * scale, dh = ih * scale;
  HPDF_Page_DrawImage(state_->page, image, static_cast<HPDF_REAL>(Pt(x + (w - dw) / 2)),
                      static_cast<HPDF_REAL>(Pt(kPageHeight - y - (h + dh) / 2)), static_cast<HPDF_REAL>(Pt(dw)),
                      static_cast<HPDF_REAL>(Pt(dh)));
  Check("imagem");
  return true;
}

// The document is written to libharu's memory stream, rewound, and read back in one piece of the
// reported size.
std::string PdfDocument::Save() {
  HPDF_SaveToStream(state_->doc);
  Check("gravação");
  HPDF_ResetStream(state_->doc);
  std::string bytes(HPDF_GetStreamSize(state_->doc), '\0');
  HPDF_UINT32 length = static_cast<HPDF_UINT32>(bytes.size());
  HPDF_ReadFromStream(state_->doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &length);
  bytes.resize(length);
  state_->error = HPDF_OK;  // the end of the stream is reported as an error by libharu
  HPDF_ResetError(state_->doc);
  return bytes;
}

}  // namespace orders::pdf
