#pragma once
// An INI file with Windows private-profile semantics: "[section]" headers followed by "key=value"
// lines; section and key names match case-insensitively (ASCII); sections, keys, comments and blank
// lines keep their file order. Every change is written to disk at once, through a temporary file that
// replaces the old one, so a crash never leaves half a file.
//
// Values read back exactly as written: a value with blanks at either end, or one enclosed in double
// quotes, is stored inside one more pair of double quotes, which reading takes off again.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace config {

class IniError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IniFile {
 public:
  // Reads the file; a missing file is an empty one (it is created by the first write). Throws
  // IniError when an existing file cannot be read.
  explicit IniFile(std::filesystem::path path);

  // Parses text without a file behind it; writes then throw.
  static IniFile FromText(std::string_view text);

  const std::filesystem::path& Path() const { return path_; }

  std::vector<std::string> ReadSections() const;                         // names, file order
  std::vector<std::string> ReadSection(std::string_view section) const;  // key names, file order
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;

  // Adds or replaces a value (the section is added at the end when missing); written to disk at once.
  // Throws IniError for a name or value that the format cannot hold (line breaks, "=" or a leading
  // "[" in a key, "]" in a section name, empty names) and when the file cannot be written.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Replaces the entry `key` by `newKey=value` at the same place, or removes it when newKey is empty;
  // written to disk at once. Nothing happens when the entry is missing. Throws like WriteString.
  void ReplaceKey(std::string_view section, std::string_view key, std::string_view newKey, std::string_view value);
  // Removes a section with all its keys (every section of that name); written to disk at once.
  void EraseSection(std::string_view section);

  // The file's text as it is (or would be) on disk.
  std::string Text() const;

 private:
  struct Line {
    std::string raw;  // the line as read (comments, blank lines, lines without "=")
    std::string key;  // empty for raw lines
    std::string value;
  };
  struct Section {
    std::string name;
    std::string header;  // raw header line
    std::vector<Line> lines;
  };

  IniFile() = default;
  void Parse(std::string_view text);
  const Section* Find(std::string_view section) const;
  Section* Find(std::string_view section);
  void Save() const;

  std::filesystem::path path_;
  std::vector<std::string> preamble_;  // lines before the first section
  std::vector<Section> sections_;
};

}  // namespace config
