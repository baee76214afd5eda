// Paths under the home folder in texts meant for devices.
#include "log/home_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(RelativeToHome, WritesPathsUnderTheHomeFolderRelativeToIt) {
  // The home folder is process-wide, so the test saves it and restores it at the end.
  const std::filesystem::path before = synclog::HomeFolder();
  synclog::SetHomeFolder("/srv/sync/");
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Pasta de imagens fora de /srv/sync/Imagem_Mobile: 7", "Pasta de imagens fora de Imagem_Mobile: 7"},
      {"Não foi possível abrir /srv/sync/Imagem_Mobile/7/a.jpg: No such file",
       "Não foi possível abrir Imagem_Mobile/7/a.jpg: No such file"},
      {"/srv/sync", "."},
      {"pasta \"/srv/sync\" e /srv/sync/LOG", "pasta \".\" e LOG"},
      {"/srv/sync2/x e /srv/syncx", "/srv/sync2/x e /srv/syncx"},
      {"/mnt/srv/sync/x", "/mnt/srv/sync/x"},
      {"sem caminho", "sem caminho"},
  };
  // Only whole path components are replaced: /srv/sync2 and /mnt/srv/sync stay as written, and the
  // home folder itself becomes ".".
  for (const auto& c : cases) EXPECT_EQ(synclog::RelativeToHome(c.text), c.shown) << c.text;
  // With home "/", /etc/x stays absolute.
  synclog::SetHomeFolder("/");
  EXPECT_EQ(synclog::RelativeToHome("/etc/x"), "/etc/x");
  synclog::SetHomeFolder(before);
}

}  // namespace
