#pragma once
// The server's home folder: the folder of the running executable unless start-up chose another one
// (`--home DIR`). It holds the configuration file, LOG/, Imagem_Mobile/ and Relatorio/.
#include <filesystem>
#include <string>
#include <string_view>

namespace synclog {

// Folder of the running executable (from /proc/self/exe).
std::filesystem::path ExecutableFolder();

// The process-wide home folder. Set once on the main thread during start-up, before any other thread
// runs; read from anywhere afterwards.
const std::filesystem::path& HomeFolder();
void SetHomeFolder(std::filesystem::path folder);

// The text with every path under the home folder written relative to it ("<home>/Imagem_Mobile/7"
// becomes "Imagem_Mobile/7", the home folder itself "."): what an answer to a device may show of the
// server's disk. The log keeps the full paths.
std::string RelativeToHome(std::string_view text);

}  // namespace synclog
