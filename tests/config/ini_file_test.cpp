/*
 * Tests IniFile parsing from text and from disk. Section and key names match without regard to
 * case, while sections keep their file order, duplicates included. A leading byte order mark is
 * dropped. Each write rewrites the whole file at once with CRLF line ends through a temporary copy
 * renamed over it, and leaves the file mode at 0600. Values round-trip exactly. Names and values
 * the format cannot hold raise IniError and leave both the file and memory unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "config/ini_file.h"
#include "tests/support/erp_database.h"

namespace {

using config::IniError;
using config::IniFile;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// "[ZETA]" stays a separate section in ReadSections, but lookups stop at the first match, so B
// reads "2", not "ignored". A value is split at its first '=' only.
TEST(IniFileTest, NamesMatchCaseInsensitivelyAndFileOrderIsKept) {
  const IniFile file =
      IniFile::FromText("; comentário\n[Zeta]\nb = 2\nA=1\n\n[alfa]\nchave=valor com = dentro\n[ZETA]\nb=ignored\n");
  EXPECT_EQ(file.ReadSections(), (std::vector<std::string>{"Zeta", "alfa", "ZETA"}));
  EXPECT_EQ(file.ReadSection("zeta"), (std::vector<std::string>{"b", "A"}));
  EXPECT_EQ(file.ReadString("ZETA", "B", "?"), "2");
  EXPECT_EQ(file.ReadString("Alfa", "CHAVE", "?"), "valor com = dentro");
  EXPECT_EQ(file.ReadString("alfa", "falta", "padrão"), "padrão");
  EXPECT_TRUE(file.SectionExists("ALFA"));
  EXPECT_FALSE(file.ValueExists("alfa", "b"));
}

TEST(IniFileTest, AByteOrderMarkBeforeTheFirstSectionIsIgnored) {
  // The byte order mark is gone from Text() as well, while the CRLF line ends are kept.
  const IniFile file = IniFile::FromText("\xEF\xBB\xBF[CONEXAO]\r\nUSUARIO=vendas\r\n");
  EXPECT_EQ(file.ReadString("CONEXAO", "USUARIO", ""), "vendas");
  EXPECT_EQ(file.Text(), "[CONEXAO]\r\nUSUARIO=vendas\r\n");
}

// A new key lands at the end of its section, before the blank line. "x" takes the written case
// "X". A missing section is appended. After the rewrite every line ends in CRLF, including the
// comment.
TEST(IniFileTest, EveryWriteIsOnDiskAtOnceAndKeepsTheRestOfTheFile) {
  TempDir folder;
  const auto path = folder / "Korvylk32.dll";
  WriteFile(path, "; feito à mão\n[SINCRONISMO]\nPORTA_SINCRONISMO=211\n\n[OUTRA]\nx=1\n");
  IniFile file(path);
  file.WriteString("sincronismo", "NOVA", "abc");
  file.WriteString("OUTRA", "X", "2");
  file.WriteString("NOVA SECAO", "k", "v");
  EXPECT_EQ(ReadFile(path),
            "; feito à mão\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=211\r\nNOVA=abc\r\n\r\n"
            "[OUTRA]\r\nX=2\r\n[NOVA SECAO]\r\nk=v\r\n");
  file.EraseSection("outra");
  EXPECT_EQ(IniFile(path).ReadSections(), (std::vector<std::string>{"SINCRONISMO", "NOVA SECAO"}));
  // Only the file itself is left: the temporary copy was renamed over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            1);
}

// Blanks at the ends, quotes alone or inside, a tab, '=' and brackets, and non-ASCII text must all
// read back unchanged after a reread from disk.
TEST(IniFileTest, ValuesReadBackExactly) {
  const std::string values[] = {"",
                                "simples",
                                "  brancos nas pontas ",
                                "\"aspas\"",
                                "\"",
                                "meio \"aspas\" meio",
                                "ação ñ €",
                                "a=b;c[d]",
                                "\t",
                                "\"\"",
                                "Driver={PostgreSQL Unicode};Server=x;Pwd=p;"};
  TempDir folder;
  const auto path = folder / "teste.ini";
  IniFile file(path);
  for (std::size_t i = 0; i < std::size(values); ++i) file.WriteString("S", "k" + std::to_string(i), values[i]);
  const IniFile reread(path);
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(reread.ReadString("S", "k" + std::to_string(i), "?"), values[i]) << i;
}

// Line breaks in values, NUL, and '=', '[' or a leading blank in keys are all refused, as are ']',
// empty or multi-line section names and empty keys. The file keeps its LF ends, which shows it was
// never rewritten.
TEST(IniFileTest, NamesAndValuesTheFormatCannotHoldAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* section;
    const char* key;
    std::string value;
  };
  const Case cases[] = {
      {"S", "k", "linha\nquebrada"},
      {"S", "k", "retorno\r"},
      {"S", "a=b", "v"},
      {"S", "", "v"},
      {"S", "[k", "v"},
      {"S", " k", "v"},
      {"A]B", "k", "v"},
      {"", "k", "v"},
      {"S\nT", "k", "v"},
      {"S", "k", std::string("nul\0x", 5)},
  };
  TempDir folder;
  const auto path = folder / "teste.ini";
  WriteFile(path, "[S]\nk=original\n");
  IniFile file(path);
  for (const Case& c : cases) {
    EXPECT_THROW(file.WriteString(c.section, c.key, c.value), IniError) << c.section << "/" << c.key;
  }
  EXPECT_EQ(ReadFile(path), "[S]\nk=original\n");
  EXPECT_EQ(file.ReadString("S", "k", "?"), "original");
}

// Under umask 022 a new file would be 0644. The writes must end at 0600 both for a new file and
// for an existing one that was 0644.
TEST(IniFileTest, EveryWriteLeavesTheFileReadableByItsOwnerOnlyWhateverTheUmask) {
  const mode_t previous = ::umask(022);  // systemd's usual umask
  TempDir folder;
  IniFile created(folder / "novo.ini");
  created.WriteString("S", "k", "v");
  struct stat info {};
  ASSERT_EQ(::stat((folder / "novo.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A file an administrator left readable by others holds credentials once it is enciphered.
  WriteFile(folder / "antigo.ini", "[S]\n");
  ::chmod((folder / "antigo.ini").c_str(), 0644);
  IniFile existing(folder / "antigo.ini");
  existing.WriteString("S", "k", "v");
  ASSERT_EQ(::stat((folder / "antigo.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ::umask(previous);
}

// The parent folder does not exist, so the write fails. The value is not left in memory either.
TEST(IniFileTest, AFileThatCannotBeWrittenGivesAClearErrorAndKeepsTheValuesInMemory) {
  TempDir folder;
  IniFile file(folder / "sem_pasta" / "teste.ini");
  EXPECT_THROW(file.WriteString("S", "k", "v"), IniError);
  EXPECT_FALSE(file.ValueExists("S", "k"));
}

}  // namespace
