/*
 * Builds the server and pictures that the files tests share. StartFilesServer maps kErpFolder onto
 * the FilesServer's own temporary folder and hands the TestServer a registry callback. That
 * callback registers the files module and, when a test supplies extra registrations, passes them a
 * PathMap built from the same folders. Pattern produces repeatable pixels that JpegFile and
 * PngFile encode, and FromBase64 turns answer fields back into bytes.
 */
#include "file_fixture.h"

#include <gtest/gtest.h>

#include "files/file_methods.h"
#include "log/home_folder.h"
#include "text/base64.h"

namespace filestest {

std::unique_ptr<FilesServer> StartFilesServer(std::function<void(rpc::Registry&, const files::PathMap&)> extra) {
  auto files = std::make_unique<FilesServer>();
  files::FileSettings settings;
  settings.folders.push_back({kErpFolder, files->erpFolder.path()});
  rpctest::TestServerOptions options;
  // The callback captures settings and extra by value because it runs inside the TestServer
  // constructor, after which this function's locals are gone.
  options.registry = [settings, extra](rpc::Registry& registry) {
    // The test server's home is the process's home folder by now.
    files::RegisterFileMethods(registry, synclog::HomeFolder(), settings);
    if (extra) extra(registry, files::PathMap(settings.folders));
  };
  files->server = std::make_unique<rpctest::TestServer>(options);
  return files;
}

files::Picture Pattern(int width, int height, int channels, int seed) {
  files::Picture picture{width, height, channels, {}};
  // Casting to size_t before multiplying keeps large sizes from overflowing int.
  picture.pixels.resize(static_cast<std::size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        // For example, x=1, y=0, c=0, seed=0 gives 7 + 0 + 0 + 1*5 = 12. Each seed step adds 29 to
        // every byte, so different seeds give different pictures.
        picture.pixels[(static_cast<std::size_t>(y) * width + x) * channels + c] =
            static_cast<unsigned char>((x * (c + 1) * 7 + y * 13 + seed * 29 + ((x ^ y) & 15) * 5) & 0xFF);
      }
    }
  }
  return picture;
}

std::string JpegFile(int width, int height, int seed, int quality) {
  return files::EncodeJpeg(Pattern(width, height, 3, seed), quality);
}

std::string PngFile(int width, int height, int seed) { return files::EncodePng(Pattern(width, height, 4, seed)); }

std::string FromBase64(const std::string& text) {
  std::optional<std::string> bytes = text::Base64Decode(text);
  // EXPECT is used rather than ASSERT because gtest's ASSERT only works in functions returning
  // void. On failure the test goes on with empty bytes.
  EXPECT_TRUE(bytes) << "not Base64: " << text.substr(0, 80);
  return bytes.value_or("");
}

}  // namespace filestest
