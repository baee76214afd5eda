// Damaged pictures: every way a JPEG can be broken ends in the codec's own error, never in an
// allocation sized by a header that lies, and leaves the codec sound for the next picture.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "file_fixture.h"
#include "files/pictures.h"

namespace {

// The picture with its frame header (SOF0) saying width x height.
std::string WithSize(std::string jpeg, int width, int height) {
  const std::size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos || sof + 9 > jpeg.size()) throw std::logic_error("no SOF0 marker");
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  jpeg[sof + 6] = static_cast<char>(height & 0xFF);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

TEST(Pictures, ADamagedJpegIsTheCodecsErrorAndTheNextPictureStillDecodes) {
  const std::string good = filestest::JpegFile(32, 24, 1);
  const std::size_t scan = good.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"header of 0x0", WithSize(good, 0, 0)},
      {"no width", WithSize(good, 0, 24)},
      {"no height", WithSize(good, 32, 0)},
      {"start of image only", good.substr(0, 2)},
      {"tables without a frame", good.substr(0, good.find("\xFF\xC0")) + "\xFF\xD9"},
      {"cut before the scan", good.substr(0, scan)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    for (const auto& decode : {+[](const std::string& b) { files::RecompressJpeg(b, 30); },
                               +[](const std::string& b) { files::DecodeJpeg(b); }}) {
      try {
        decode(c.bytes);
        ADD_FAILURE() << c.name << ": accepted";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("JPEG: ", 0), 0u) << c.name << ": " << e.what();
      } catch (const std::exception& e) {
        ADD_FAILURE() << c.name << ": " << e.what();
      }
      // The thread's codec is left sound for the next picture.
      EXPECT_EQ(files::DecodeJpeg(files::RecompressJpeg(good, 30)).width, 32) << c.name;
    }
  }
}

}  // namespace
