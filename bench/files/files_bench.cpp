// A page of 50 product pictures (generated JPEGs of 1 to 3 MB) served by GetJSONListaImagem_Produto
// over HTTP, against bare TurboJPEG decode (to RGB) and encode (quality 30) of the same files, with
// the share of the list's time spent decoding, encoding and in Base64.
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/files/files_bench [rounds]
// It creates and drops its own database, ERP folder and home folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <turbojpeg.h>

#include "bench_timing.h"
#include "files/file_methods.h"
#include "files/picture_preparation.h"
#include "files/pictures.h"
#include "files/staged_files.h"
#include "log/home_folder.h"
#include "rpc_client.h"
#include "test_server.h"
#include "text/base64.h"

namespace {

using bench::Median;

constexpr int kPictures = 50;

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The decoding half of RecompressJpeg alone: the planes it re-encodes from.
void DecodeToPlanes(const std::vector<std::string>& photos) {
  // One decompressor serves all photos. Each header is read first so that the plane buffer can be
  // sized for that picture's width, height and subsampling, with rows padded to 1 byte.
  tjhandle handle = tjInitDecompress();
  std::vector<unsigned char> planes;
  for (const std::string& photo : photos) {
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(photo.data());
    tjDecompressHeader3(handle, bytes, photo.size(), &width, &height, &subsampling, &colorspace);
    planes.resize(tjBufSizeYUV2(width, 1, height, subsampling));
    tjDecompressToYUV2(handle, bytes, photo.size(), planes.data(), width, 1, height, 0);
  }
  tjDestroy(handle);
}

// A photograph-like picture: smooth shapes with sensor noise, so that quality 92 gives 1 to 3 MB.
std::string MakePhoto(int index) {
  // Seeding by index makes each picture the same on every run.
  std::mt19937 random(static_cast<unsigned>(index));
  // Sizes vary with the index: index 7 gives 2400 + 2 * 200 = 2800 by 1800 + 1 * 150 = 1950
  // pixels.
  const int width = 2400 + (index % 5) * 200, height = 1800 + (index % 3) * 150;
  files::Picture picture{width, height, 3, {}};
  picture.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  std::uniform_int_distribution<int> noise(-18, 18);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &picture.pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      // Blocks of 40 by 60 pixels take one of seven levels, 0 to 180 in steps of 30. Gradients and
      // noise of up to 18 either way are added, and each channel is clamped to 0..255.
      const int base = ((x / 40 + y / 60 + index) % 7) * 30;
      p[0] = static_cast<unsigned char>(std::clamp(base + x % 97 + noise(random), 0, 255));
      p[1] = static_cast<unsigned char>(std::clamp(base / 2 + y % 83 + noise(random), 0, 255));
      p[2] = static_cast<unsigned char>(std::clamp(200 - base / 3 + noise(random), 0, 255));
    }
  }
  return files::EncodeJpeg(picture, 92);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  testsupport::TempDir erpFolder;
  std::vector<std::string> photos;
  std::size_t totalBytes = 0;
  for (int i = 0; i < kPictures; ++i) {
    photos.push_back(MakePhoto(i));
    totalBytes += photos.back().size();
    // Files go under Imagens in the temporary folder. The settings below map that folder to
    // C:\ERP, so the fixture's paths find them.
    testsupport::WriteFile(erpFolder / ("Imagens/p" + std::to_string(i) + ".jpg"), photos.back());
  }
  std::printf(
      "%d pictures, %.2f MB on average (%.2f to %.2f MB)\n", kPictures, totalBytes / 1e6 / kPictures,
      std::min_element(photos.begin(), photos.end(), [](auto& a, auto& b) { return a.size() < b.size(); })->size() /
          1e6,
      std::max_element(photos.begin(), photos.end(), [](auto& a, auto& b) { return a.size() < b.size(); })->size() /
          1e6);

  files::FileSettings settings;
  settings.folders.push_back({"C:\\ERP", erpFolder.path()});
  rpctest::TestServerOptions options;
  options.registry = [settings](rpc::Registry& registry) {
    files::RegisterFileMethods(registry, synclog::HomeFolder(), settings);
  };
  rpctest::TestServer server(options);
  std::string fixture =
      "INSERT INTO operador (cd_operador, no_operador, ao_mobile, ao_ativo, cd_estoque) VALUES (1, 'Ana', 'S', 'S', 1);"
      "INSERT INTO grupo (cd_grupo) VALUES (10); INSERT INTO grupo_mobile (cd_grupo, cd_operador) VALUES (10, 1);";
  // Adds a product, a stock row and a picture row for each file, all in group 10, which operator 1
  // has on mobile. The page then lists all 50.
  for (int i = 0; i < kPictures; ++i) {
    const std::string code = "'P" + std::to_string(i) + "'";
    fixture += "INSERT INTO produto (cd_produto, cd_grupo, ativo, ao_envia_mobile) VALUES (" + code +
               ", 10, 'S', 'S');"
               "INSERT INTO produto_estoque (cd_estoque, cd_produto) VALUES (1, " +
               code +
               ");"
               "INSERT INTO imagem_produto (cd_produto, cd_imagem) VALUES (" +
               code + ", 'C:\\ERP\\Imagens\\p" + std::to_string(i) + ".jpg');";
  }
  server.erp().Exec(fixture);
  rpctest::HttpClient client(server.http());
  // The page asks for pictures 1 to 50 in one request; countPage below asks for the count form.
  const std::string page = rpctest::RestPath("GetJSONListaImagem_Produto", {"1", "I", "1", std::to_string(kPictures)});

  const std::string countPage = rpctest::RestPath("GetJSONListaImagem_Produto", {"1", "T", "0", "0"});
  std::vector<double> count, list, bare, recompress, base64, decode, planes, prepare;
  const files::LocalPath working = files::PrepareWorkingFolder(synclog::HomeFolder(), "bench");
  std::size_t answerBytes = 0;
  // Runs one round more than asked: round 0 is the warm-up and is cleared at the end of its
  // iteration.
  for (int round = 0; round < rounds + 1; ++round) {
    list.push_back(Seconds([&] {
      const rpctest::HttpReply reply = client.Get(page);
      if (reply.status != 200) {
        std::fprintf(stderr, "list failed: %d %s\n", reply.status, reply.body.substr(0, 300).c_str());
        std::exit(1);
      }
      answerBytes = reply.body.size();
      // One session throughout, as a device keeps it: its database connection is made once.
      if (client.session.empty()) client.session = reply.sessionId();
    }));
    // count is not cleared after round 0, so its median takes in the warm-up round too.
    count.push_back(Seconds([&] { client.Get(countPage); }));
    std::vector<std::string> copies;
    // copies is filled here and cleared before the recompress step, so the Base64 step below
    // encodes the recompressed copies, not these.
    bare.push_back(Seconds([&] {
      for (const std::string& photo : photos) copies.push_back(files::EncodeJpeg(files::DecodeJpeg(photo), 30));
    }));
    decode.push_back(Seconds([&] {
      for (const std::string& photo : photos) files::DecodeJpeg(photo);
    }));
    planes.push_back(Seconds([&] { DecodeToPlanes(photos); }));
    // Covers the whole in-process preparation per picture: recompress the ERP file at quality 30,
    // write it into the working folder, then Base64 it.
    prepare.push_back(Seconds([&] {
      for (int i = 0; i < kPictures; ++i) {
        const std::string name = "p" + std::to_string(i) + ".jpg";
        const std::string bytes = files::PreparedCopy(30, *files::Inside(erpFolder.path(), "Imagens/" + name));
        files::ReplaceFile(*files::Inside(working.path, name), bytes);
        text::Base64Encode(bytes);
      }
    }));
    copies.clear();
    recompress.push_back(Seconds([&] {
      for (const std::string& photo : photos) copies.push_back(files::RecompressJpeg(photo, 30));
    }));
    // Must run after recompress, whose copies it encodes.
    base64.push_back(Seconds([&] {
      for (const std::string& copy : copies) text::Base64Encode(copy);
    }));
    if (round == 0)
      list.clear(), bare.clear(), decode.clear(), recompress.clear(), base64.clear(), planes.clear(),
          prepare.clear();  // warm-up
  }
  const double tCount = Median(count), tList = Median(list), tBare = Median(bare), tRecompress = Median(recompress),
               tBase64 = Median(base64), tDecode = Median(decode), tPlanes = Median(planes), tPrepare = Median(prepare);
  std::printf("page of %d over HTTP:          %7.1f ms  %6.1f pictures/s  (answer %.1f MB)\n", kPictures, tList * 1e3,
              kPictures / tList, answerBytes / 1e6);
  std::printf("count form (statement, working folder): %7.1f ms\n", tCount * 1e3);
  std::printf("bare decode (RGB) + encode q30: %7.1f ms  %6.1f pictures/s\n", tBare * 1e3, kPictures / tBare);
  std::printf("  of which decode alone:        %7.1f ms\n", tDecode * 1e3);
  std::printf("recompress (YUV planes) q30:    %7.1f ms  = %4.1f%% of the list\n", tRecompress * 1e3,
              100 * tRecompress / tList);
  std::printf("  decoding to planes:            %7.1f ms  = %4.1f%% of the list\n", tPlanes * 1e3,
              100 * tPlanes / tList);
  // Encoding time is derived, not measured: recompress 900 ms minus planes 600 ms gives 300 ms,
  // which is 20% of a 1500 ms list.
  std::printf("  encoding from planes:          %7.1f ms  = %4.1f%% of the list\n", (tRecompress - tPlanes) * 1e3,
              100 * (tRecompress - tPlanes) / tList);
  std::printf("Base64 of the copies:           %7.1f ms  = %4.1f%% of the list\n", tBase64 * 1e3,
              100 * tBase64 / tList);
  std::printf("prepared in the process (read, recompress, write, Base64): %7.1f ms = %4.1f%% of the list\n",
              tPrepare * 1e3, 100 * tPrepare / tList);
  // A value above 1 means the list took longer than a bare decode and encode of the same files.
  std::printf("list / bare decode+encode:      %7.2f  (target at most 1.2)\n", tList / tBare);
  return 0;
}
