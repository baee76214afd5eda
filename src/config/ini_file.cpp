/*
 * Reads, edits and rewrites an INI configuration file, keeping each untouched line as it was read.
 * Parse splits the text into a preamble (lines before the first header) and sections of raw lines;
 * each keyed line also carries its trimmed key and decoded value. Lookups ignore case and take the
 * first matching section or key. Each edit checks its input, changes the in-memory copy, then
 * calls Save, which writes a temporary file and renames it over the original. If Save throws, the
 * previous sections are restored, so memory and disk stay in step.
 */
#include "config/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "posix/write_all.h"
#include "text/ascii.h"

namespace config {
namespace {

// Includes '\r' so that a line ending in CRLF trims cleanly.
constexpr std::string_view kBlanks = " \t\r";

// An all-blank or empty text gives an empty view.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Requires at least two characters, so a lone '"' is not taken as a quoted empty value.
bool Quoted(std::string_view text) { return text.size() >= 2 && text.front() == '"' && text.back() == '"'; }

// Surrounding blanks are trimmed and one pair of outer quotes is removed: `  " a "` reads as ` a
// `.
std::string DecodeValue(std::string_view stored) {
  const std::string_view value = Trim(stored);
  if (Quoted(value)) return std::string(value.substr(1, value.size() - 2));
  return std::string(value);
}

// Quotes exactly the values DecodeValue would otherwise change. A value with outer blanks would be
// trimmed, and one already in quotes would lose them. For example, `"x"` is stored as `""x""` and
// reads back as `"x"`.
std::string EncodeValue(std::string_view value) {
  const bool needsQuotes = Quoted(value) || (!value.empty() && (kBlanks.find(value.front()) != std::string_view::npos ||
                                                                kBlanks.find(value.back()) != std::string_view::npos));
  if (needsQuotes) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

// A NUL byte counts too, so a value can never end or split a written line early.
bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

// Parse trims header names and ends them at the first ']', so any other name could not be read
// back as written.
void CheckSectionName(std::string_view section) {
  if (Trim(section).empty() || Trim(section) != section || HasLineBreak(section) ||
      section.find(']') != std::string_view::npos)
    throw IniError("nome de seção inválido no arquivo de configuração: \"" + std::string(section) + "\"");
}

// Parse splits at the first '=', treats a leading '[' as a header and a leading ';' as a comment,
// and trims keys. The emptiness check runs before front(), so front() never sees an empty key.
void CheckKeyName(std::string_view key) {
  if (Trim(key).empty() || Trim(key) != key || HasLineBreak(key) || key.find('=') != std::string_view::npos ||
      key.front() == '[' || key.front() == ';')
    throw IniError("nome de chave inválido no arquivo de configuração: \"" + std::string(key) + "\"");
}

void CheckValue(std::string_view value) {
  if (HasLineBreak(value)) throw IniError("valor com quebra de linha não cabe no arquivo de configuração");
}

[[noreturn]] void WriteFailed(const std::filesystem::path& path, int error) {
  throw IniError("não foi possível gravar " + path.string() + ": " + std::strerror(error));
}

}  // namespace

// A missing file gives an empty IniFile, so the first WriteString creates it. An existing file
// that cannot be read throws.
IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    std::error_code ignored;
    if (std::filesystem::exists(path_, ignored)) throw IniError("não foi possível ler " + path_.string());
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw IniError("não foi possível ler " + path_.string());
  Parse(text.str());
}

// The result has no path, so any edit throws from Save and is rolled back.
IniFile IniFile::FromText(std::string_view text) {
  IniFile file;
  file.Parse(text);
  return file;
}

void IniFile::Parse(std::string_view text) {
  // Editors on Windows often start a UTF-8 file with a byte-order mark; it is not part of the text.
  while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t start = 0;
  while (start < text.size()) {
    // The last line counts even without a newline. A final newline adds no empty line, because the
    // loop stops when start reaches the size.
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    const std::string_view line = Trim(raw);
    // A '[' with no ']' is not a header; the line is kept as an ordinary line.
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close != std::string_view::npos) {
        // The name is the trimmed text between '[' and the first ']'. The raw header is kept so
        // Text writes it back unchanged.
        sections_.push_back({std::string(Trim(line.substr(1, close - 1))), std::string(raw), {}});
        continue;
      }
    }
    Line entry{std::string(raw), {}, {}};
    const std::size_t equals = line.find('=');
    // A line is keyed only when it is not a ';' comment and has a non-blank key before its first
    // '='. So "=x" stays an unkeyed line.
    if (!line.empty() && line.front() != ';' && equals != std::string_view::npos &&
        !Trim(line.substr(0, equals)).empty()) {
      entry.key = std::string(Trim(line.substr(0, equals)));
      entry.value = DecodeValue(line.substr(equals + 1));
    }
    // Preamble lines keep only their raw text, so keys there can never be read or written.
    if (sections_.empty())
      preamble_.push_back(entry.raw);
    else
      sections_.back().lines.push_back(std::move(entry));
  }
}

// When section names repeat, later sections can never be found.
const IniFile::Section* IniFile::Find(std::string_view section) const {
  for (const Section& s : sections_)
    if (text::EqualsIgnoreCase(s.name, section)) return &s;
  return nullptr;
}

IniFile::Section* IniFile::Find(std::string_view section) {
  return const_cast<Section*>(std::as_const(*this).Find(section));
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

// Keys come in file order, and repeated keys are included.
std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = Find(section))
    for (const Line& line : s->lines)
      if (!line.key.empty()) keys.push_back(line.key);
  return keys;
}

bool IniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Read(section, key).has_value();
}

// The first line whose key matches wins, and an empty value still counts as present.
std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  if (const Section* s = Find(section))
    for (const Line& line : s->lines)
      if (!line.key.empty() && text::EqualsIgnoreCase(line.key, key)) return line.value;
  return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  std::optional<std::string> value = Read(section, key);
  return value ? *value : std::string(fallback);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckSectionName(section);
  CheckKeyName(key);
  CheckValue(value);
  // A copy taken for rollback, because the lookup and insert below change sections_ before Save
  // runs.
  const std::vector<Section> before = sections_;
  Section* s = Find(section);
  if (s == nullptr) {
    // A new section goes at the end, with its header spelled exactly as given.
    sections_.push_back({std::string(section), "[" + std::string(section) + "]", {}});
    s = &sections_.back();
  }
  const std::string raw = std::string(key) + "=" + EncodeValue(value);
  auto found = std::find_if(s->lines.begin(), s->lines.end(), [&](const Line& line) {
    return !line.key.empty() && text::EqualsIgnoreCase(line.key, key);
  });
  if (found != s->lines.end()) {
    *found = Line{raw, found->key, std::string(value)};
  } else {
    // New keys go after the section's last entry, ahead of trailing blank lines.
    auto place = s->lines.end();
    while (place != s->lines.begin() && Trim(std::prev(place)->raw).empty()) --place;
    s->lines.insert(place, Line{raw, std::string(key), std::string(value)});
  }
  try {
    // If the file cannot be written, the in-memory copy goes back to how it was, and the error is
    // rethrown.
    Save();
  } catch (...) {
    sections_ = before;
    throw;
  }
}

void IniFile::ReplaceKey(std::string_view section, std::string_view key, std::string_view newKey,
                         std::string_view value) {
  // An empty newKey deletes the line, so only a rename needs a valid key and value.
  if (!newKey.empty()) {
    CheckKeyName(newKey);
    CheckValue(value);
  }
  Section* s = Find(section);
  // A missing section or key is a silent no-op that writes nothing.
  if (s == nullptr) return;
  auto found = std::find_if(s->lines.begin(), s->lines.end(), [&](const Line& line) {
    return !line.key.empty() && text::EqualsIgnoreCase(line.key, key);
  });
  if (found == s->lines.end()) return;
  const std::vector<Section> before = sections_;
  if (newKey.empty())
    s->lines.erase(found);
  else
    *found = Line{std::string(newKey) + "=" + EncodeValue(value), std::string(newKey), std::string(value)};
  try {
    Save();
  } catch (...) {
    sections_ = before;
    throw;
  }
}

// Removes every section whose name matches ignoring case, duplicates included. If none match,
// nothing is written.
void IniFile::EraseSection(std::string_view section) {
  const std::vector<Section> before = sections_;
  const auto erased =
      std::erase_if(sections_, [&](const Section& s) { return text::EqualsIgnoreCase(s.name, section); });
  if (erased == 0) return;
  try {
    Save();
  } catch (...) {
    sections_ = before;
    throw;
  }
}

// Every line, the last included, ends in CRLF. A byte-order mark, LF-only endings and a missing
// final newline are not carried over.
std::string IniFile::Text() const {
  std::string text;
  for (const std::string& line : preamble_) text.append(line).append("\r\n");
  for (const Section& s : sections_) {
    text.append(s.header).append("\r\n");
    for (const Line& line : s.lines) text.append(line.raw).append("\r\n");
  }
  return text;
}

void IniFile::Save() const {
  if (path_.empty()) throw IniError("arquivo de configuração sem caminho");
  const std::string text = Text();
  // The file holds credentials: readable by its owner only, whatever the umask and whatever mode an
  // older copy had.
  constexpr mode_t mode = 0600;

  std::filesystem::path temporary = path_;
  // The temporary file sits in the same folder so that rename stays on one file system. The
  // process id keeps two processes from writing the same temporary name.
  temporary += ".tmp." + std::to_string(::getpid());
  // O_TRUNC empties any leftover temporary from an earlier failed save.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) WriteFailed(path_, errno);
  if (const int error = posix::WriteAll(fd, text); error != 0) {
    ::close(fd);
    ::unlink(temporary.c_str());
    WriteFailed(path_, error);
  }
  ::fchmod(fd, mode);
  // The data reaches the disk before the rename, so a crash cannot leave an empty file under the
  // real name. A failing close is treated as a failed write.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    WriteFailed(path_, error);
  }
  // rename replaces the old file in one step, so readers see either the old text or the new, never
  // a mix.
  if (::rename(temporary.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    WriteFailed(path_, error);
  }
  // Syncing the folder makes the rename itself durable. If the folder cannot be opened, this step
  // is skipped.
  const std::filesystem::path folder = path_.has_parent_path() ? path_.parent_path() : ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace config
