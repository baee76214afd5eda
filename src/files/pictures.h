#pragma once
// Pictures the devices download: ComprimirImagem (a JPEG re-encoded at a lower quality, a PNG
// written again) and the JPEG and PNG codecs under it (TurboJPEG, libpng).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/erp_paths.h"

namespace files {

// Whether a picture is read and written as PNG: its upper-cased file name contains ".PNG" (so
// ".png" is PNG too); everything else is taken for JPEG. Only the file name counts: a folder named
// "x.png" does not make the JPEGs in it PNGs.
bool IsPngName(std::string_view path);

// Writes a re-encoded copy of the picture at source to destination: as PNG when IsPngName(source),
// otherwise as JPEG at quality |vProporcao| (1 to 100). Throws std::runtime_error with the codec's
// message for a missing or unreadable file, a picture the codec does not read, or an unwritable
// destination (which is then left as it was).
void ComprimirImagem(int vProporcao, const LocalPath& vCaminhoOrigem, const LocalPath& vCaminhoDestino);
// The bytes ComprimirImagem writes, for callers that also send them.
std::string PreparedCopy(int vProporcao, const LocalPath& vCaminhoOrigem);

// The JPEG re-encoded at quality (1 to 100) with its own chroma subsampling.
std::string RecompressJpeg(std::string_view jpeg, int quality);
// The PNG decoded and encoded again (8-bit stays 8-bit, 16-bit stays 16-bit; a palette is expanded).
std::string RewritePng(std::string_view png);

// Decoded pixels, rows top to bottom: 1 channel gray, 3 RGB, 4 RGBA.
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<unsigned char> pixels;
};
Picture DecodeJpeg(std::string_view jpeg);
std::string EncodeJpeg(const Picture& picture, int quality);
Picture DecodePng(std::string_view png);
std::string EncodePng(const Picture& picture);

// The whole file; throws std::runtime_error when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace files
