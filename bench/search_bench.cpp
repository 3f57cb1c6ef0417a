// Colour and picture search on a 1920 x 1080 capture, side by side with the limit: one
// plain sequential read of the same buffer (Reference). findcolor's target is the last
// pixel; findimage's 40 x 40 picture lies near the bottom-right corner of a noisy, a
// tiled and a flat scene. Each search states its time over the reference read's
// ("times_reference"), both measured in the same run. With OpenCV found at configure
// time, matchTemplate (TM_SQDIFF) runs on the same images for comparison.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include <emmintrin.h>

#include "inspect/image_search.h"
#include "inspect/picture_points.h"
#include "inspect/pixel_search.h"
#include "platform/desktop.h"

#ifdef KESTRIX_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace kestrix::inspect {
namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080, kPicture = 40;
constexpr int32_t kPictureX = kWidth - kPicture - 20, kPictureY = kHeight - kPicture - 20;
const std::atomic<bool> kNoStop{false};

platform::Image Blank(int32_t w, int32_t h, uint32_t pixel) {
  return {w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, pixel)};
}

void Paste(platform::Image& scene, const platform::Image& picture, int32_t x0, int32_t y0) {
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      scene.pixels[static_cast<size_t>(y0 + y) * scene.width + x0 + x] = picture.At(x, y);
    }
  }
}

// Random colours with every channel below 128: findcolor's wanted colours lie above.
platform::Image DarkNoise() {
  platform::Image image = Blank(kWidth, kHeight, 0);
  std::mt19937 random(7);
  for (uint32_t& p : image.pixels) p = 0xFF000000u | (random() & 0x7F7F7Fu);
  return image;
}

// ---- the limit ---------------------------------------------------------------------------

// Four 32-bit lanes added sixteen bytes at a time: as fast as the buffer can be read.
uint32_t Sum(const std::vector<uint32_t>& pixels) {
  __m128i a = _mm_setzero_si128(), b = a;
  size_t i = 0;
  for (; i + 8 <= pixels.size(); i += 8) {
    a = _mm_add_epi32(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&pixels[i])));
    b = _mm_add_epi32(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&pixels[i + 4])));
  }
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi32(a, b));
  uint32_t sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
  for (; i < pixels.size(); ++i) sum += pixels[i];
  return sum;
}

void Reference(benchmark::State& state) {
  platform::Image image = DarkNoise();
  for (auto _ : state) benchmark::DoNotOptimize(Sum(image.pixels));
  state.SetBytesProcessed(state.iterations() * image.pixels.size() * 4);
}
BENCHMARK(Reference)->Unit(benchmark::kMicrosecond);

// The reference read's seconds per full capture, the best of a few timed runs, measured
// once per process so that every search can state its ratio to it in the same run.
double ReferenceSeconds() {
  static const double seconds = [] {
    platform::Image image = DarkNoise();
    double best = 0;
    for (int run = 0; run < 50; ++run) {
      auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(Sum(image.pixels));
      double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (best == 0 || took < best) best = took;
    }
    return best;
  }();
  return seconds;
}

// Wall time of a benchmark's whole timing loop.
class LoopTimer {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A search's time per capture over the reference read's ("times_reference").
void ReportRatioToReference(benchmark::State& state, const LoopTimer& timer) {
  state.counters["times_reference"] =
      timer.Seconds() / static_cast<double>(state.iterations()) / ReferenceSeconds();
}

// ---- findcolor -------------------------------------------------------------------------

// The scan of a captured rectangle, row by row, as findcolor makes it.
size_t FindAll(const platform::Image& image, const PixelMatcher& matcher) {
  std::vector<int32_t> hits(static_cast<size_t>(image.width));
  size_t found = 0;
  for (int32_t y = 0; y < image.height; ++y) {
    found += matcher.FindInRow(&image.pixels[static_cast<size_t>(y) * image.width], image.width,
                               hits.data());
  }
  return found;
}

constexpr uint32_t kWanted = 0xC8C8C8;  // 200, 200, 200

void RunFindColour(benchmark::State& state, const PixelMatcher& matcher) {
  platform::Image image = DarkNoise();
  image.pixels.back() = platform::ColorToBgra(kWanted);
  LoopTimer timer;
  for (auto _ : state) {
    size_t found = FindAll(image, matcher);
    if (found != 1) state.SkipWithError("the last pixel was not found alone");
    benchmark::DoNotOptimize(found);
  }
  ReportRatioToReference(state, timer);
  state.SetBytesProcessed(state.iterations() * image.pixels.size() * 4);
}

void FindColourExact(benchmark::State& state) {
  RunFindColour(state, PixelMatcher::Exact(kWanted));
}
BENCHMARK(FindColourExact)->Unit(benchmark::kMicrosecond);

// A list of state.range(0) colours, each widened by deviation 3 (7 on each side).
void FindColourListWithDeviation(benchmark::State& state) {
  std::vector<ColourBox> boxes;
  for (int64_t i = 0; i < state.range(0); ++i) {
    boxes.push_back(
        Widened(ExactBox(kWanted - static_cast<uint32_t>(i) * 0x100000u), 3 * 256 / 100));
  }
  RunFindColour(state, PixelMatcher::Boxes(boxes));
}
BENCHMARK(FindColourListWithDeviation)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond);

// ---- findimage -------------------------------------------------------------------------

struct PictureScene {
  platform::Image scene;
  platform::Image picture;
};

// Noise of all colours; the picture is a piece of other noise with its own background.
PictureScene Noisy() {
  PictureScene s{Blank(kWidth, kHeight, 0), Blank(kPicture, kPicture, 0)};
  std::mt19937 random(11);
  for (uint32_t& p : s.scene.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
  for (uint32_t& p : s.picture.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
  Paste(s.scene, s.picture, kPictureX, kPictureY);
  return s;
}

// An interface-like texture: 8 x 8 checks of two colours in 32 x 32 tiles, each tile with
// one pixel of the picture's rarest colour; the picture is the same checks with a 2 x 2
// mark of that colour, on a background of its own.
constexpr uint32_t kCheckA = 0xFF305070, kCheckB = 0xFF607080, kMark = 0xFFE0C040,
                   kBackground = 0xFF102030;

uint32_t Check(int32_t x, int32_t y) {
  return ((x / 8 + y / 8) % 2) ? kCheckA : kCheckB;
}

platform::Image CheckedPicture() {
  platform::Image picture = Blank(kPicture, kPicture, kBackground);
  for (int32_t y = 1; y < kPicture - 1; ++y) {
    for (int32_t x = 1; x < kPicture - 1; ++x) picture.pixels[y * kPicture + x] = Check(x + 3, y);
  }
  for (int32_t y = 19; y < 21; ++y) {
    for (int32_t x = 19; x < 21; ++x) picture.pixels[y * kPicture + x] = kMark;
  }
  return picture;
}

PictureScene Tiled() {
  PictureScene s{Blank(kWidth, kHeight, 0), CheckedPicture()};
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      s.scene.pixels[static_cast<size_t>(y) * kWidth + x] =
          (x % 32 == 13 && y % 32 == 17) ? kMark : Check(x, y);
    }
  }
  Paste(s.scene, s.picture, kPictureX, kPictureY);
  return s;
}

// The picture's own background everywhere else.
PictureScene Flat() {
  PictureScene s{Blank(kWidth, kHeight, kBackground), CheckedPicture()};
  Paste(s.scene, s.picture, kPictureX, kPictureY);
  return s;
}

void RunFindImage(benchmark::State& state, const PictureScene& s, int deviation) {
  ImageSearchOptions options;
  options.tolerance = deviation < 0 ? -1 : deviation * 256 / 100;
  LoopTimer timer;
  for (auto _ : state) {
    PicturePoints points = BuildPicturePoints(s.picture);  // as each call does
    std::vector<Occurrence> found = FindPicture(s.scene, points, options, {0, 0}, kNoStop);
    if (found.size() != 1 || found[0].left != kPictureX || found[0].top != kPictureY) {
      state.SkipWithError("the picture was not found where it is");
    }
    benchmark::DoNotOptimize(found);
  }
  ReportRatioToReference(state, timer);
  // How often the anchor colour occurs: the positions where points are compared.
  PixelMatcher anchor =
      options.tolerance < 0
          ? PixelMatcher::Exact(
                platform::BgraToColor(BuildPicturePoints(s.picture).points[0].pixel))
          : PixelMatcher::Boxes({Widened(
                ExactBox(platform::BgraToColor(BuildPicturePoints(s.picture).points[0].pixel)),
                options.tolerance)});
  state.counters["anchor_hits"] = static_cast<double>(FindAll(s.scene, anchor));
  state.SetBytesProcessed(state.iterations() * s.scene.pixels.size() * 4);
}

void FindImageNoisy(benchmark::State& state) {
  static const PictureScene s = Noisy();
  RunFindImage(state, s, static_cast<int>(state.range(0)));
}
void FindImageTiled(benchmark::State& state) {
  static const PictureScene s = Tiled();
  RunFindImage(state, s, static_cast<int>(state.range(0)));
}
void FindImageFlat(benchmark::State& state) {
  static const PictureScene s = Flat();
  RunFindImage(state, s, static_cast<int>(state.range(0)));
}
// Argument: the deviation, -1 for exact colours.
BENCHMARK(FindImageNoisy)->Arg(-1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindImageTiled)->Arg(-1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindImageFlat)->Arg(-1)->Arg(3)->Unit(benchmark::kMicrosecond);

#ifdef KESTRIX_BENCH_OPENCV
// matchTemplate with the squared difference on the same scenes, as 8-bit BGR.
cv::Mat AsBgr(const platform::Image& image) {
  cv::Mat bgra(image.height, image.width, CV_8UC4, const_cast<uint32_t*>(image.pixels.data()));
  cv::Mat bgr;
  cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
  return bgr;
}

void RunMatchTemplate(benchmark::State& state, const PictureScene& s) {
  cv::Mat scene = AsBgr(s.scene), picture = AsBgr(s.picture), result;
  for (auto _ : state) {
    cv::matchTemplate(scene, picture, result, cv::TM_SQDIFF);
    cv::Point best;
    cv::minMaxLoc(result, nullptr, nullptr, &best, nullptr);
    if (best.x != kPictureX || best.y != kPictureY) state.SkipWithError("OpenCV missed it");
    benchmark::DoNotOptimize(best);
  }
}
void OpenCvMatchTemplateNoisy(benchmark::State& state) {
  RunMatchTemplate(state, Noisy());
}
void OpenCvMatchTemplateTiled(benchmark::State& state) {
  RunMatchTemplate(state, Tiled());
}
void OpenCvMatchTemplateFlat(benchmark::State& state) {
  RunMatchTemplate(state, Flat());
}
BENCHMARK(OpenCvMatchTemplateNoisy)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvMatchTemplateTiled)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvMatchTemplateFlat)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace kestrix::inspect

BENCHMARK_MAIN();
