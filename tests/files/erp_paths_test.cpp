// ERP paths to local paths through the folder mapping, device name parts, and the inside check,
// on real folders with real symlinks.
#include <gtest/gtest.h>

#include "config/ini_file.h"
#include "files/erp_paths.h"
#include "files/picture_preparation.h"
#include "rpc/call.h"
#include "tests/support/erp_database.h"

namespace fs = std::filesystem;

namespace {

// SetUp places two symlinks in the ERP folder: Imagens/sair leads to outside_, and atalho leads
// back into Imagens. The prefixes are mapped in three forms: a drive with a trailing backslash, a
// UNC share without one, and a POSIX path.
class ErpPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(erp_ / "Imagens");
    fs::create_directories(share_ / "Fotos");
    fs::create_directories(outside_.path());
    fs::create_directory_symlink(outside_.path(), erp_ / "Imagens" / "sair");
    fs::create_directory_symlink(erp_ / "Imagens", erp_ / "atalho");
    paths_ = files::PathMap({{"C:\\ERP\\", erp_.path()}, {"\\\\srv\\fotos", share_.path()}, {"/erp", erp_.path()}});
  }
  testsupport::TempDir erp_, share_, outside_;
  files::PathMap paths_;
};

TEST_F(ErpPaths, MapsWindowsAndPosixFormsAndRefusesWhatLiesOutside) {
  // Expected paths are canonical because results reached through atalho come back resolved into
  // Imagens.
  const fs::path erp = fs::canonical(erp_.path());
  const fs::path share = fs::canonical(share_.path());
  struct Case {
    const char* erpPath;
    std::optional<fs::path> local;
  } cases[] = {
      {"C:\\ERP\\Imagens\\p1.jpg", erp / "Imagens" / "p1.jpg"},
      {"c:\\erp\\Imagens\\p1.jpg", erp / "Imagens" / "p1.jpg"},  // Windows prefixes ignore case
      {"C:/ERP/Imagens/p1.jpg", erp / "Imagens" / "p1.jpg"},
      {"C:\\ERP\\\\Imagens\\", erp / "Imagens"},
      {"C:\\ERP", erp},
      {"\\\\srv\\fotos\\Fotos\\a.png", share / "Fotos" / "a.png"},
      {"/erp/Imagens/p1.jpg", erp / "Imagens" / "p1.jpg"},
      {"C:\\ERP\\atalho\\p1.jpg", erp / "Imagens" / "p1.jpg"},  // a symlink that stays inside
      {"/ERP/Imagens/p1.jpg", std::nullopt},                    // POSIX prefixes keep case
      {"C:\\ERPX\\p1.jpg", std::nullopt},                       // whole components only
      {"D:\\ERP\\p1.jpg", std::nullopt},
      {"C:\\ERP\\..\\Windows\\win.ini", std::nullopt},
      {"C:\\ERP\\Imagens\\..\\..\\x", std::nullopt},
      {"C:\\ERP\\Imagens\\sair\\segredo.txt", std::nullopt},  // a symlink out of the folder
      {"Imagens\\p1.jpg", std::nullopt},                      // relative to nothing
      {"p1.jpg", std::nullopt},                               // a bare name
      {"", std::nullopt},
      {"C:\\ERP\\Imagens\\p\x01.jpg", std::nullopt},
  };
  // Presence is asserted first, so a mismatch stops the loop before the optional is dereferenced.
  // The path is compared only when one was produced.
  for (const Case& c : cases) {
    const std::optional<files::LocalPath> local = paths_.ToLocal(c.erpPath);
    ASSERT_EQ(local.has_value(), c.local.has_value()) << c.erpPath;
    if (local) {
      EXPECT_EQ(local->path, *c.local) << c.erpPath;
    }
  }
  // A name with a NUL inside it.
  constexpr char kWithNul[] = "C:\\ERP\\Imagens\\a\0b.jpg";
  // Subtracting one from sizeof drops only the final terminator. The embedded NUL stays, which a
  // plain const char* argument would cut off.
  EXPECT_FALSE(paths_.ToLocal(std::string(kWithNul, sizeof kWithNul - 1)));
}

// Both spellings of the folder join with exactly one backslash. JoinErp uses the separator style
// of the folder, and an empty folder yields the bare name. A folder outside every mapped prefix
// makes ForDeviceName throw std::runtime_error.
TEST_F(ErpPaths, FolderParametersWithAndWithoutTrailingSeparatorJoinAlike) {
  for (const char* folder : {"C:\\ERP\\Imagens", "C:\\ERP\\Imagens\\"}) {
    EXPECT_EQ(files::JoinErp(folder, "Assinatura_7"), "C:\\ERP\\Imagens\\Assinatura_7") << folder;
    const files::LocalPath local = paths_.ForDeviceName(folder, "Assinatura_7");
    EXPECT_EQ(local.path, fs::canonical(erp_.path()) / "Imagens" / "Assinatura_7");
  }
  EXPECT_EQ(files::JoinErp("/erp/Imagens", "a"), "/erp/Imagens/a");
  EXPECT_EQ(files::JoinErp("", "a"), "a");
  EXPECT_EQ(files::LastComponent("C:\\ERP\\Imagens/p1.jpg"), "p1.jpg");
  EXPECT_THROW(paths_.ForDeviceName("E:\\Outro", "a"), std::runtime_error);
}

// Refused names include dots, empty names, either separator, a drive form like "C:x", control
// characters and 121 characters. A bad name raises rpc::CallError, not the runtime_error used for
// an unmapped folder.
TEST_F(ErpPaths, DeviceNamePartsArePlainNamesOnly) {
  const std::string nul("a\0b", 3);
  for (const std::string& name :
       {std::string(".."), std::string("."), std::string(""), std::string("/etc/passwd"), std::string("a/b"),
        std::string("a\\b"), std::string("C:x"), nul, std::string("a\nb"), std::string(121, 'x')}) {
    EXPECT_FALSE(files::IsPlainName(name)) << name;
    EXPECT_THROW(paths_.ForDeviceName("C:\\ERP\\Imagens", name), rpc::CallError) << name;
  }
  for (const std::string& name :
       {std::string("12"), std::string("Foto_3.jpg"), std::string("ção"), std::string(120, 'x')}) {
    EXPECT_TRUE(files::IsPlainName(name)) << name;
  }
}

TEST(FolderSettings, ReadsTheMappingSection) {
  // The entry with an empty local side (D:\Vazio=) is dropped, leaving two. Prefixes are kept
  // exactly as written, trailing backslash included, and keys from other sections are ignored.
  const config::IniFile file = config::IniFile::FromText(
      "[PASTAS_ERP]\r\nC:\\ERP=/srv/erp\r\n\\\\srv\\fotos\\=/mnt/fotos\r\nD:\\Vazio=\r\n[SERVICO]\r\nX=1\r\n");
  const files::FileSettings settings = files::FileSettingsFrom(file);
  ASSERT_EQ(settings.folders.size(), 2u);
  EXPECT_EQ(settings.folders[0].erpPrefix, "C:\\ERP");
  EXPECT_EQ(settings.folders[0].local, fs::path("/srv/erp"));
  EXPECT_EQ(settings.folders[1].erpPrefix, "\\\\srv\\fotos\\");
  EXPECT_TRUE(files::FileSettingsFrom(config::IniFile::FromText("[SERVICO]\r\nX=1\r\n")).folders.empty());
}

// The operator code names the working folder: only a plain code, and nothing outside it deleted.
TEST(WorkingFolder, OnlyAPlainOperatorCodeAndNothingDeletedOutside) {
  // Imagem_Mobile/9 is a symlink to a folder outside home, so preparing operator 9 would have to
  // empty a folder outside home.
  testsupport::TempDir home, outside;
  testsupport::WriteFile(home / "Korvylk32.dll", "config");
  testsupport::WriteFile(home / "Imagem_Mobile" / "outro.jpg", "x");
  testsupport::WriteFile(outside / "guardado.jpg", "x");
  fs::create_directory_symlink(outside.path(), home / "Imagem_Mobile" / "9");
  const std::string nul("1\0", 2);
  // "9" is a plain code, yet it is refused because its folder resolves outside.
  for (const std::string& code : {std::string(".."), std::string("."), std::string(""), std::string("../.."),
                                  std::string("/tmp"), nul, std::string("9")}) {
    EXPECT_ANY_THROW(files::PrepareWorkingFolder(home.path(), code)) << code;
  }
  EXPECT_TRUE(fs::exists(home / "Korvylk32.dll"));
  EXPECT_TRUE(fs::exists(home / "Imagem_Mobile" / "outro.jpg"));
  EXPECT_TRUE(fs::exists(outside / "guardado.jpg"));

  // For a valid code, the folder's old contents are deleted and its canonical path is returned,
  // while sibling entries under Imagem_Mobile remain.
  testsupport::WriteFile(home / "Imagem_Mobile" / "1" / "velha.jpg", "x");
  const files::LocalPath folder = files::PrepareWorkingFolder(home.path(), "1");
  EXPECT_EQ(folder.path, fs::canonical(home / "Imagem_Mobile" / "1"));
  EXPECT_FALSE(fs::exists(home / "Imagem_Mobile" / "1" / "velha.jpg"));
  EXPECT_TRUE(fs::exists(home / "Imagem_Mobile" / "outro.jpg"));
}

}  // namespace
