/*
 * Recompresses and converts pictures with TurboJPEG and libpng. Every JPEG entry point takes the
 * calling thread's handle pair from Handles() and reads and bounds the header with ReadHeader.
 * Codec failures go through TurboHandles::Fail, which rebuilds the handle before the error
 * propagates. PNG work goes through PngImage, which frees libpng's state on every exit; WritePng
 * sizes its output in a first pass. PreparedCopy ties these to files: it rechecks the path, reads
 * the whole file and picks PNG or JPEG by the file name.
 */
#include "files/pictures.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "files/staged_files.h"
#include "text/ascii.h"

namespace files {

namespace {

// Pictures beyond this many pixels are refused before anything is allocated for them.
constexpr long long kMaxPixels = 200LL * 1000 * 1000;

// One compressor and one decompressor per thread: sessions run on worker threads, one call at a time.
struct TurboHandles {
  tjhandle compress = tjInitCompress();
  tjhandle decompress = tjInitDecompress();
  ~TurboHandles() {
    if (compress) tjDestroy(compress);
    if (decompress) tjDestroy(decompress);
  }

  // Throws the codec's message of a failed call on one of the handles. A handle that failed keeps the
  // broken picture's state (every later picture on the thread would fail with "Bogus marker length"),
  // so it is made anew first.
  [[noreturn]] void Fail(tjhandle& failed) {
    const std::string message = std::string("JPEG: ") + tjGetErrorStr2(failed);
    tjDestroy(failed);
    // The failed handle is told apart by its address, so a decompressor is rebuilt as a
    // decompressor. If rebuilding fails, the null handle makes the next Handles() call throw.
    failed = &failed == &decompress ? tjInitDecompress() : tjInitCompress();
    throw std::runtime_error(message);
  }
};

TurboHandles& Handles() {
  // Being thread_local, each worker thread gets its own pair, created on first use and destroyed
  // when the thread ends.
  thread_local TurboHandles handles;
  if (!handles.compress || !handles.decompress) throw std::runtime_error("TurboJPEG não pôde ser iniciado");
  return handles;
}

const unsigned char* Bytes(std::string_view data) { return reinterpret_cast<const unsigned char*>(data.data()); }

struct JpegHeader {
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
};

JpegHeader ReadHeader(TurboHandles& handles, std::string_view jpeg) {
  JpegHeader header;
  if (tjDecompressHeader3(handles.decompress, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), &header.width,
                          &header.height, &header.subsampling, &header.colorspace) != 0) {
    handles.Fail(handles.decompress);
  }
  // A damaged header may read as a picture without pixels; nothing is allocated for it.
  if (header.width < 1 || header.height < 1) {
    throw std::runtime_error("JPEG: cabeçalho sem dimensões válidas (" + std::to_string(header.width) + "x" +
                             std::to_string(header.height) + "): " + tjGetErrorStr2(handles.decompress));
  }
  // The product is taken in 64 bits: 20000x10000 (exactly kMaxPixels) passes, while 20000x10001 is
  // refused.
  if (static_cast<long long>(header.width) * header.height > kMaxPixels) {
    throw std::runtime_error("JPEG: imagem grande demais");
  }
  return header;
}

// The size of the YUV planes of a picture, checked: the codec answers -1 for what it cannot lay out.
std::size_t PlaneBytes(const JpegHeader& header) {
  // Pad 1 packs rows without alignment, matching the pad passed to the YUV decode and encode
  // below.
  const unsigned long size = tjBufSizeYUV2(header.width, 1, header.height, header.subsampling);
  if (size == static_cast<unsigned long>(-1) || size == 0)
    throw std::runtime_error(std::string("JPEG: ") + tjGetErrorStr2(nullptr));
  return size;
}

std::string TakeJpeg(unsigned char* buffer, unsigned long size) {
  // The codec's buffer is copied into the string, then released with tjFree, the codec's own
  // release call.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  tjFree(buffer);
  return out;
}

// The integer DCT: a copy at quality 30 shows no difference, and decoding is most of a list's time.
constexpr int kRecompressFlags = TJFLAG_FASTDCT;

// The sign is dropped and the low byte kept, then the result is clamped: -30 gives 30, 0 gives 1,
// 255 gives 100.
int Quality(int quality) { return std::clamp(std::abs(quality) & 0xFF, 1, 100); }

}  // namespace

bool IsPngName(std::string_view path) { return text::ToUpperAscii(path).find(".PNG") != std::string::npos; }

std::string RecompressJpeg(std::string_view jpeg, int quality) {
  TurboHandles& handles = Handles();
  const JpegHeader header = ReadHeader(handles, jpeg);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // CMYK and YCCK pictures are decoded to 4-byte CMYK pixels and encoded back as CMYK, keeping
  // their subsampling. The buffer is at most 4 x kMaxPixels bytes.
  if (header.colorspace == TJCS_CMYK || header.colorspace == TJCS_YCCK) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(header.width) * header.height * 4);
    if (tjDecompress2(handles.decompress, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), pixels.data(),
                      header.width, 0, header.height, TJPF_CMYK, 0) != 0) {
      handles.Fail(handles.decompress);
    }
    if (tjCompress2(handles.compress, pixels.data(), header.width, 0, header.height, TJPF_CMYK, &out, &outSize,
                    header.subsampling, Quality(quality), 0) != 0) {
      handles.Fail(handles.compress);
    }
    return TakeJpeg(out, outSize);
  }
  // Through the YUV planes: no colour conversion either way, and the picture keeps its subsampling.
  // Left uninitialised: the decoder writes every byte of it.
  const auto planes = std::make_unique_for_overwrite<unsigned char[]>(PlaneBytes(header));
  if (tjDecompressToYUV2(handles.decompress, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), planes.get(),
                         header.width, 1, header.height, kRecompressFlags) != 0) {
    handles.Fail(handles.decompress);
  }
  if (tjCompressFromYUV(handles.compress, planes.get(), header.width, 1, header.height, header.subsampling, &out,
                        &outSize, Quality(quality), kRecompressFlags) != 0) {
    handles.Fail(handles.compress);
  }
  return TakeJpeg(out, outSize);
}

Picture DecodeJpeg(std::string_view jpeg) {
  TurboHandles& handles = Handles();
  const JpegHeader header = ReadHeader(handles, jpeg);
  // Gray pictures decode to one channel; every other colour space is asked for as RGB.
  Picture picture{header.width, header.height, header.colorspace == TJCS_GRAY ? 1 : 3, {}};
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * picture.channels);
  if (tjDecompress2(handles.decompress, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), picture.pixels.data(),
                    picture.width, 0, picture.height, picture.channels == 1 ? TJPF_GRAY : TJPF_RGB, 0) != 0) {
    handles.Fail(handles.decompress);
  }
  return picture;
}

std::string EncodeJpeg(const Picture& picture, int quality) {
  TurboHandles& handles = Handles();
  // Four channels are passed as RGBA, and any count other than 1 or 4 is read as RGB. Gray is
  // encoded without chroma, colour at 4:2:0.
  const int format = picture.channels == 1 ? TJPF_GRAY : picture.channels == 4 ? TJPF_RGBA : TJPF_RGB;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  if (tjCompress2(handles.compress, picture.pixels.data(), picture.width, 0, picture.height, format, &out, &outSize,
                  picture.channels == 1 ? TJSAMP_GRAY : TJSAMP_420, Quality(quality), 0) != 0) {
    handles.Fail(handles.compress);
  }
  return TakeJpeg(out, outSize);
}

namespace {

// The simplified libpng API frees what it holds on every path once png_image_free is called.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  // image.message holds libpng's text for the call that failed.
  [[noreturn]] void Fail() const { throw std::runtime_error(std::string("PNG: ") + image.message); }
};

struct PngPixels {
  png_uint_32 format = 0;
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
};

PngPixels ReadPng(std::string_view png, bool keepFormat) {
  PngImage reader;
  if (!png_image_begin_read_from_memory(&reader.image, png.data(), png.size())) reader.Fail();
  // The limit is checked when only the header has been read, before the pixel buffer is sized.
  if (static_cast<long long>(reader.image.width) * reader.image.height > kMaxPixels) {
    throw std::runtime_error("PNG: imagem grande demais");
  }
  PngPixels read;
  // keepFormat keeps the stored format minus its colour-map flag, so a palette is expanded to its
  // colours. Otherwise libpng converts to 8-bit RGBA.
  read.format = keepFormat ? (reader.image.format & ~PNG_FORMAT_FLAG_COLORMAP) : PNG_FORMAT_RGBA;
  reader.image.format = read.format;
  read.width = static_cast<int>(reader.image.width);
  read.height = static_cast<int>(reader.image.height);
  // PNG_IMAGE_SIZE sizes the buffer from the format just set, so it must follow that assignment.
  read.pixels.resize(PNG_IMAGE_SIZE(reader.image));
  if (!png_image_finish_read(&reader.image, nullptr, read.pixels.data(), 0, nullptr)) reader.Fail();
  return read;
}

std::string WritePng(const PngPixels& source) {
  PngImage writer;
  writer.image.width = static_cast<png_uint_32>(source.width);
  writer.image.height = static_cast<png_uint_32>(source.height);
  writer.image.format = source.format;
  png_alloc_size_t size = 0;
  // The first pass has no buffer and only measures: libpng sets size to the bytes needed. The
  // second pass writes into a string of that size, and the final resize trims it to what was
  // written.
  if (!png_image_write_to_memory(&writer.image, nullptr, &size, 0, source.pixels.data(), 0, nullptr)) writer.Fail();
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&writer.image, out.data(), &size, 0, source.pixels.data(), 0, nullptr)) {
    writer.Fail();
  }
  out.resize(size);
  return out;
}

}  // namespace

std::string RewritePng(std::string_view png) { return WritePng(ReadPng(png, true)); }

Picture DecodePng(std::string_view png) {
  PngPixels read = ReadPng(png, false);
  return {read.width, read.height, 4, std::move(read.pixels)};
}

std::string EncodePng(const Picture& picture) {
  PngPixels source;
  source.format = picture.channels == 1 ? PNG_FORMAT_GRAY : picture.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  source.width = picture.width;
  source.height = picture.height;
  source.pixels = picture.pixels;
  return WritePng(source);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  // The file is opened at its end so tellg gives the size. seekg(0) then returns to the start for
  // a single read of the whole file.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("Não foi possível abrir " + path.string() + ": " + std::strerror(errno));
  const std::streamoff size = in.tellg();
  if (size < 0) throw std::runtime_error("Não foi possível ler " + path.string());
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) throw std::runtime_error("Não foi possível ler " + path.string());
  return bytes;
}

std::string PreparedCopy(int vProporcao, const LocalPath& vCaminhoOrigem) {
  // The path is rechecked right before reading, since a folder on the way may have changed since
  // the LocalPath was made.
  RequireInside(vCaminhoOrigem);
  const std::string source = ReadFileBytes(vCaminhoOrigem.path);
  // Only the file name picks the codec; the quality is not used for PNG.
  return IsPngName(vCaminhoOrigem.path.filename().string()) ? RewritePng(source) : RecompressJpeg(source, vProporcao);
}

void ComprimirImagem(int vProporcao, const LocalPath& vCaminhoOrigem, const LocalPath& vCaminhoDestino) {
  // The copy is built before ReplaceFile runs, so an unreadable or undecodable source throws
  // without touching the destination.
  ReplaceFile(vCaminhoDestino, PreparedCopy(vProporcao, vCaminhoOrigem));
}

}  // namespace files
