// Writes the systemd unit of the Debian package (the build runs it; the package installs its output).
#include <fstream>
#include <iostream>

#include "service/systemd_unit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "uso: sync_service_unit_file ARQUIVO\n";
    return 64;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << service::UnitText({std::filesystem::path(service::kPackagedExecutable),
                            std::filesystem::path(service::kPackagedHome),
                            {},
                            std::string(service::kPackagedUser),
                            {}});
  out.close();
  return out ? 0 : 1;
}
