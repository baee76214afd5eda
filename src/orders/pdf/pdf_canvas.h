// PdfDocument: A4 pages drawn in millimetres from the top left corner with libharu, text in an
// embedded TrueType font (Windows-1252 glyphs), saved to memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orders::pdf {

class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Align { kLeft, kCenter, kRight };

struct Color {
  float r = 0, g = 0, b = 0;
};
inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kWhite{1, 1, 1};
inline constexpr Color kMaroon{0.5f, 0, 0};
inline constexpr Color kGrey{0.5f, 0.5f, 0.5f};

struct TextStyle {
  float size = 8;  // points
  bool bold = false;
  Color color = kBlack;
  Align align = Align::kLeft;
};

// The report font: the regular and bold faces of a sans-serif TrueType family with the Latin-1 glyphs.
struct FontFiles {
  std::filesystem::path regular, bold;
};
// The first family found among the usual Debian font folders (Liberation Sans, metric twin of
// Arial, then DejaVu Sans); throws PdfError naming the packages when none is installed.
FontFiles FindReportFont();

// UTF-8 to Windows-1252, the encoding the embedded font is used with; characters it lacks become '?'.
std::string ToWin1252(std::string_view utf8);

class PdfDocument {
 public:
  static constexpr double kPageWidth = 210, kPageHeight = 297;  // A4 portrait, mm

  explicit PdfDocument(const FontFiles& fonts);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  void AddPage();
  int pageCount() const { return pages_; }

  // Text (UTF-8) in the box (x, y, w, h) of the current page, one line, vertically centred, cut
  // where it would leave the box.
  void Text(double x, double y, double w, double h, std::string_view utf8, const TextStyle& style);
  void Rule(double x1, double y1, double x2, double y2, double widthMm = 0.2);
  void FillBox(double x, double y, double w, double h, Color color);
  // A PNG or JPEG picture fitted into the box keeping its proportions; false (nothing drawn) when
  // the bytes are neither.
  bool Picture(double x, double y, double w, double h, std::string_view bytes);

  std::string Save();

 private:
  void Check(const char* what);

  struct State;
  std::unique_ptr<State> state_;
  int pages_ = 0;
};

}  // namespace orders::pdf
