#pragma once
// What the files tests share: a test server with the files module registered and an ERP folder
// (a temporary folder mapped from C:\ERP), generated pictures, and Base64 back to bytes.
#include <memory>
#include <string>

#include "files/erp_paths.h"
#include "files/pictures.h"
#include "test_server.h"

namespace filestest {

// The ERP's picture folder as the database names it, and the local folder it is mapped to.
inline constexpr const char* kErpFolder = "C:\\ERP";

struct FilesServer {
  testsupport::TempDir erpFolder;  // C:\ERP on this machine
  std::unique_ptr<rpctest::TestServer> server;
};

// A server whose files module maps C:\ERP to a fresh temporary folder; extra registrations (a
// test's own upload) may be added.
std::unique_ptr<FilesServer> StartFilesServer(std::function<void(rpc::Registry&, const files::PathMap&)> extra = {});

// A width x height picture whose pixels depend on seed (so two pictures differ).
files::Picture Pattern(int width, int height, int channels, int seed);
std::string JpegFile(int width, int height, int seed, int quality = 95);
std::string PngFile(int width, int height, int seed);

std::string FromBase64(const std::string& text);

}  // namespace filestest
