// The search keeps exactly to the definition in match.h; it only avoids visiting places that cannot
// match. Three filters do that, and every place that passes them is verified pixel by pixel:
//
// - Exact colours (tolerance 000000) at high similarity: a place with at most m differing pixels
//   has, among any m + 1 disjoint runs of the template, one run that matches whole. The region is
//   read once to find where the runs of all templates of the list occur; each template then takes
//   its m + 1 rarest runs, and only the places those occurrences imply are verified.
// - Otherwise, colour counts: the template's pixels of a colour group cannot match more pixels than
//   the place's window holds of that group's colours (summed-area tables, many places at once
//   first); see the colour-count bound below.
// - Then colour classes: every pixel gets a coarse colour class (two top bits per channel). A
//   template pixel allows a set of classes; an image pixel outside it certainly differs. Counting
//   those certain differences for 64 places at once rules out the places left after a few pixels.
#include "engine/vision/match.h"

#include "engine/vision/dictionary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <deque>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVANE_VISION_X86 1
// GCC 12's AVX-512 headers trip this warning on their own undefined-vector idiom.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace orvane::vision {

#ifdef ORVANE_VISION_X86
namespace {
// The first `left` of 16 lanes (none, or all of them past the ends).
inline __mmask16 Lanes(int left) {
  return left >= 16 ? __mmask16(0xFFFF) : left <= 0 ? __mmask16(0) : __mmask16((1u << left) - 1);
}
}  // namespace
#endif

bool ParseHexColour(std::string_view text, uint32_t& out) {
  if (text.size() != 6) return false;
  uint32_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v << 4 | uint32_t(d);
  }
  out = v;
  return true;
}

int AllowedMismatches(int pixels, double similarity) {
  if (!(similarity > 0)) return pixels;  // also NaN
  if (similarity >= 1) return 0;
  double need = std::ceil(similarity * pixels - 1e-9);
  int m = pixels - int(need);
  return std::clamp(m, 0, pixels);
}

uint32_t TileKey(const uint32_t* p) {
  uint32_t h = (p[0] & 0xFFFFFF) * 0x9E3779B1u;
  h ^= (p[1] & 0xFFFFFF) * 0x85EBCA77u;
  h ^= (p[2] & 0xFFFFFF) * 0xC2B2AE3Du;
  h ^= (p[3] & 0xFFFFFF) * 0x27D4EB2Fu;
  return h ^ (h >> 15);
}

Template::Template(engine::Image image) : image_(std::move(image)) {
  for (auto& p : image_.pixels) p &= 0xFFFFFF;
  for (int cut = 0; cut < kCuts; ++cut) {
    if (image_.width <= cut) continue;
    tile_keys_[cut].reserve(std::size_t(tiles(cut)));
    for (int y = 0; y < image_.height; ++y)
      for (int t = 0; t < tiles_per_row(cut); ++t)
        tile_keys_[cut].push_back(TileKey(&image_.pixels[std::size_t(y) * image_.width + cut + t * kTileWidth]));
  }
  std::vector<uint32_t> sorted = image_.pixels;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    colours_.push_back({sorted[i], int(j - i)});
    i = j;
  }
  std::stable_sort(colours_.begin(), colours_.end(),
                   [](const ColourCount& a, const ColourCount& b) { return a.count > b.count; });
  if (colours_.size() > std::size_t(kMaxColours)) colours_.resize(std::size_t(kMaxColours));
}

bool IsaAvailable(Isa isa) {
  switch (isa) {
    case Isa::kPortable:
    case Isa::kBest:
      return true;
#ifdef ORVANE_VISION_X86
    case Isa::kAvx2:
      return __builtin_cpu_supports("avx2");
    case Isa::kAvx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi");
#else
    default:
      return false;
#endif
  }
  return false;
}

const char* IsaName(Isa isa) {
  switch (isa) {
    case Isa::kPortable: return "portable";
    case Isa::kAvx2: return "avx2";
    case Isa::kAvx512: return "avx512";
    case Isa::kBest: return "best";
  }
  return "?";
}

namespace {

Isa Resolve(Isa isa) {
  if (isa != Isa::kBest) return IsaAvailable(isa) ? isa : Isa::kPortable;
  static const Isa best = IsaAvailable(Isa::kAvx512) ? Isa::kAvx512
                          : IsaAvailable(Isa::kAvx2) ? Isa::kAvx2
                                                     : Isa::kPortable;
  return best;
}

// ---- exact verification -------------------------------------------------------------------------

bool Verify(const engine::ImageView& img, const Template& t, int px, int py, Tolerance tol, int m) {
  int mismatches = 0;
  const int w = t.width();
  for (int y = 0; y < t.height(); ++y) {
    const uint32_t* a = img.Row(py + y) + px;
    const uint32_t* b = &t.image().pixels[std::size_t(y) * w];
    if (tol == 0) {
      for (int x = 0; x < w; ++x)
        if (((a[x] ^ b[x]) & 0xFFFFFF) != 0 && ++mismatches > m) return false;
    } else {
      for (int x = 0; x < w; ++x)
        if (!PixelMatches(a[x], b[x], tol) && ++mismatches > m) return false;
    }
  }
  return true;
}

// ---- colour classes -----------------------------------------------------------------------------

inline uint8_t ClassOf(uint32_t p) {
  return uint8_t(((p >> 22) & 3) << 4 | ((p >> 14) & 3) << 2 | ((p >> 6) & 3));
}

// Bins (of four, 64 values each) that [v - d, v + d] reaches, as a 4-bit set.
inline int BinSet(int v, int d) {
  int lo = std::max(0, v - d) >> 6, hi = std::min(255, v + d) >> 6;
  return ((2 << hi) - 1) & ~((1 << lo) - 1);
}

// Classes allowed by three per-channel bin sets, indexed rs | gs << 4 | bs << 8.
const std::array<uint64_t, 4096>& ClassSets() {
  static const std::array<uint64_t, 4096> table = [] {
    std::array<uint64_t, 4096> t{};
    for (int s = 0; s < 4096; ++s) {
      int rs = s & 15, gs = (s >> 4) & 15, bs = s >> 8;
      uint64_t mask = 0;
      for (int c = 0; c < 64; ++c)
        if ((rs >> (c >> 4) & 1) && (gs >> ((c >> 2) & 3) & 1) && (bs >> (c & 3) & 1))
          mask |= uint64_t(1) << c;
      t[std::size_t(s)] = mask;
    }
    return t;
  }();
  return table;
}

constexpr int kGroup = 64;  // places per kernel call

// Colour classes of the region's pixels, a row at a time as the places being filtered need them:
// rows that no surviving place covers are never classed.
struct ClassMap {
  int stride = 0;  // region width + kGroup, so a group may read past the row end
  std::vector<uint8_t> cls;
  std::vector<uint8_t> ready;  // per row: classed already
  std::array<std::array<double, 4>, 3> share{};  // how often each bin occurs, per channel
  const engine::ImageView* img = nullptr;
  Isa isa = Isa::kPortable;
  bool started = false;

  // Forgets the last region (keeping the memory) for `region`.
  void Reset(const engine::ImageView& region, Isa set) {
    img = &region;
    isa = set;
    started = false;
  }
  // Sizes the map and samples the region's colours: once per region, when the first place needs it.
  void Start();
  // Classes rows [y0, y1) where they are not yet.
  void EnsureRows(int y0, int y1);
};

#ifdef ORVANE_VISION_X86
__attribute__((target("avx512f,avx512bw"))) void ClassRowAvx512(const uint32_t* row, int n, uint8_t* out) {
  const __m512i two = _mm512_set1_epi32(3);
  for (int x = 0; x < n; x += 16) {
    const __mmask16 live = n - x >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - x)) - 1);
    const __m512i p = _mm512_maskz_loadu_epi32(live, row + x);
    __m512i c = _mm512_and_si512(_mm512_srli_epi32(p, 6), two);
    c = _mm512_or_si512(c, _mm512_slli_epi32(_mm512_and_si512(_mm512_srli_epi32(p, 14), two), 2));
    c = _mm512_or_si512(c, _mm512_slli_epi32(_mm512_and_si512(_mm512_srli_epi32(p, 22), two), 4));
    _mm512_mask_cvtepi32_storeu_epi8(out + x, live, c);
  }
}

__attribute__((target("avx2"))) void ClassRowAvx2(const uint32_t* row, int n, uint8_t* out) {
  const __m256i two = _mm256_set1_epi32(3);
  const __m256i pick = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
    __m256i c = _mm256_and_si256(_mm256_srli_epi32(p, 6), two);
    c = _mm256_or_si256(c, _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 14), two), 2));
    c = _mm256_or_si256(c, _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 22), two), 4));
    c = _mm256_shuffle_epi8(c, pick);
    const uint32_t lo = uint32_t(_mm256_extract_epi32(c, 0)), hi = uint32_t(_mm256_extract_epi32(c, 4));
    std::memcpy(out + x, &lo, 4);
    std::memcpy(out + x + 4, &hi, 4);
  }
  for (; x < n; ++x) out[x] = ClassOf(row[x]);
}
#endif

void ClassMap::Start() {
  started = true;
  stride = img->width + kGroup;
  // Bytes past a row's end are read only for places that do not exist; they need no clearing.
  cls.resize(std::size_t(stride) * std::size_t(img->height) + kGroup);
  ready.assign(std::size_t(img->height), 0);
  // A sample of the pixels is enough for ordering the template's pixels. The classes are counted
  // in four tables taken in turn, so that neighbours of one class do not wait on each other's count.
  std::array<std::array<uint32_t, 64>, 4> classes{};
  for (int y = 0; y < img->height; y += 8) {
    const uint32_t* row = img->Row(y);
    int x = 0;
    for (; x + 15 < img->width; x += 20) {
      ++classes[0][ClassOf(row[x])];
      ++classes[1][ClassOf(row[x + 5])];
      ++classes[2][ClassOf(row[x + 10])];
      ++classes[3][ClassOf(row[x + 15])];
    }
    for (; x < img->width; x += 5) ++classes[0][ClassOf(row[x])];
  }
  std::array<std::array<uint32_t, 4>, 3> count{};
  for (int c = 0; c < 64; ++c) {
    const uint32_t n = classes[0][std::size_t(c)] + classes[1][std::size_t(c)] + classes[2][std::size_t(c)] +
                       classes[3][std::size_t(c)];
    count[0][std::size_t(c >> 4)] += n;
    count[1][std::size_t((c >> 2) & 3)] += n;
    count[2][std::size_t(c & 3)] += n;
  }
  for (int ch = 0; ch < 3; ++ch) {
    double total = count[ch][0] + count[ch][1] + count[ch][2] + count[ch][3];
    for (int b = 0; b < 4; ++b) share[ch][b] = total > 0 ? count[ch][b] / total : 0.25;
  }
}

void ClassMap::EnsureRows(int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    if (ready[std::size_t(y)]) continue;
    ready[std::size_t(y)] = 1;
    const uint32_t* row = img->Row(y);
    uint8_t* out = &cls[std::size_t(y) * std::size_t(stride)];
#ifdef ORVANE_VISION_X86
    if (isa == Isa::kAvx512) ClassRowAvx512(row, img->width, out);
    else if (isa == Isa::kAvx2) ClassRowAvx2(row, img->width, out);
    else
#endif
      for (int x = 0; x < img->width; ++x) out[x] = ClassOf(row[x]);
  }
}

struct FilterPixel {
  uint64_t reject;  // classes that prove this pixel differs
  int32_t offset;   // in the class map, from the place
  int32_t pad;
};

// What the class filter of one template needs, kept between searches.
struct FilterWork {
  std::vector<FilterPixel> pixels, unordered;
  std::vector<uint8_t> bucket;
  std::vector<uint8_t> tables;  // AVX2: per pixel, its 64 classes as bytes
  std::vector<uint64_t> tile_mask;
  std::vector<uint64_t> band_mask;  // per row of a band and kernel group: the places the bound leaves
  std::vector<int> band_groups;     // the band's kernel groups with any place left, in order
  std::array<std::vector<uint16_t>, 8> local;  // a kernel group's window counts in a band, one per part
  std::vector<uint16_t> column, prefix;        // working memory of those counts
};

// Pixels of `t` with their rejecting classes, the likeliest to differ first, into w.pixels.
void PrepareFilter(const Template& t, Tolerance tol, const ClassMap& cm, FilterWork& w) {
  const auto& sets = ClassSets();
  const int dr = (tol >> 16) & 0xFF, dg = (tol >> 8) & 0xFF, db = tol & 0xFF;
  std::array<std::array<double, 16>, 3> reach{};
  for (int ch = 0; ch < 3; ++ch)
    for (int s = 0; s < 16; ++s)
      for (int b = 0; b < 4; ++b)
        if (s >> b & 1) reach[ch][s] += cm.share[ch][b];
  constexpr int kBuckets = 32;
  std::vector<FilterPixel>& px = w.unordered;
  px.resize(std::size_t(t.pixels()));
  w.bucket.resize(px.size());
  std::array<int, kBuckets + 1> start{};
  for (int y = 0, i = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x, ++i) {
      uint32_t p = t.image().At(x, y);
      int rs = BinSet(int(p >> 16 & 0xFF), dr), gs = BinSet(int(p >> 8 & 0xFF), dg),
          bs = BinSet(int(p & 0xFF), db);
      double pass = reach[0][rs] * reach[1][gs] * reach[2][bs];
      int b = std::min(kBuckets - 1, int(pass * kBuckets));
      w.bucket[std::size_t(i)] = uint8_t(b);
      ++start[b + 1];
      px[std::size_t(i)] = {~sets[std::size_t(rs | gs << 4 | bs << 8)], int32_t(y * cm.stride + x), 0};
    }
  for (int b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
  w.pixels.resize(px.size());
  for (std::size_t i = 0; i < px.size(); ++i) w.pixels[std::size_t(start[w.bucket[i]]++)] = px[i];
}

// Each kernel takes the class map at the first of 64 places in a row and returns which of the
// `valid` places have at most m certain differences.
using FilterKernel = uint64_t (*)(const uint8_t* base, const FilterPixel* px, int n, int m,
                                  uint64_t valid, const uint8_t* tables);

uint64_t FilterPortable(const uint8_t* base, const FilterPixel* px, int n, int m, uint64_t valid,
                        const uint8_t*) {
  uint64_t survivors = 0;
  for (uint64_t lanes = valid; lanes; lanes &= lanes - 1) {
    int lane = __builtin_ctzll(lanes);
    const uint8_t* b = base + lane;
    int count = 0, i = 0;
    for (; i < n; ++i) {
      count += int(px[i].reject >> b[px[i].offset] & 1);
      if (count > m) break;
    }
    if (i == n) survivors |= uint64_t(1) << lane;
  }
  return survivors;
}

#ifdef ORVANE_VISION_X86

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) uint64_t FilterAvx512(
    const uint8_t* base, const FilterPixel* px, int n, int m, uint64_t valid, const uint8_t*) {
  const __m512i one = _mm512_set1_epi8(1);
  if (m <= 254) {
    const __m512i limit = _mm512_set1_epi8(char(m));
    __m512i count = _mm512_maskz_mov_epi8(~valid, _mm512_set1_epi8(char(0xFF)));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      for (int k = 0; k < 8; ++k) {
        __m512i c = _mm512_loadu_si512(base + px[i + k].offset);
        __m512i t = _mm512_maskz_mov_epi8(px[i + k].reject, one);
        count = _mm512_adds_epu8(count, _mm512_permutexvar_epi8(c, t));
      }
      if (_mm512_cmple_epu8_mask(count, limit) == 0) return 0;
    }
    for (; i < n; ++i) {
      __m512i c = _mm512_loadu_si512(base + px[i].offset);
      __m512i t = _mm512_maskz_mov_epi8(px[i].reject, one);
      count = _mm512_adds_epu8(count, _mm512_permutexvar_epi8(c, t));
    }
    return _mm512_cmple_epu8_mask(count, limit);
  }
  // More than 254 allowed: count in bytes per run of 255 pixels, total in 16 bits.
  const __m512i limit = _mm512_set1_epi16(short(m));
  __m512i lo = _mm512_setzero_si512(), hi = _mm512_setzero_si512();
  uint64_t alive = valid;
  for (int start = 0; start < n && alive; start += 255) {
    int end = std::min(n, start + 255);
    __m512i count = _mm512_setzero_si512();
    for (int i = start; i < end; ++i) {
      __m512i c = _mm512_loadu_si512(base + px[i].offset);
      __m512i t = _mm512_maskz_mov_epi8(px[i].reject, one);
      count = _mm512_add_epi8(count, _mm512_permutexvar_epi8(c, t));
    }
    lo = _mm512_add_epi16(lo, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(count)));
    hi = _mm512_add_epi16(hi, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(count, 1)));
    alive = valid & (uint64_t(_mm512_cmple_epu16_mask(lo, limit)) |
                     uint64_t(_mm512_cmple_epu16_mask(hi, limit)) << 32);
  }
  return alive;
}

// AVX2 has no 64-entry byte lookup: four 16-entry ones, chosen by the class's red bits.
__attribute__((target("avx2"))) inline __m256i LookupAvx2(const uint8_t* table, __m256i low) {
  __m256i t = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
  return _mm256_shuffle_epi8(t, low);
}

__attribute__((target("avx2"))) inline __m256i CountAvx2(const uint8_t* cls, const uint8_t* table) {
  __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cls));
  __m256i low = _mm256_and_si256(c, _mm256_set1_epi8(15));
  __m256i bit4 = _mm256_slli_epi16(c, 3), bit5 = _mm256_slli_epi16(c, 2);
  __m256i r01 = _mm256_blendv_epi8(LookupAvx2(table, low), LookupAvx2(table + 16, low), bit4);
  __m256i r23 = _mm256_blendv_epi8(LookupAvx2(table + 32, low), LookupAvx2(table + 48, low), bit4);
  return _mm256_blendv_epi8(r01, r23, bit5);
}

__attribute__((target("avx2"))) uint64_t FilterAvx2(const uint8_t* base, const FilterPixel* px,
                                                    int n, int m, uint64_t valid,
                                                    const uint8_t* tables) {
  uint64_t survivors = 0;
  for (int half = 0; half < 2; ++half) {
    uint32_t lanes = uint32_t(valid >> (32 * half));
    if (!lanes) continue;
    const uint8_t* b = base + 32 * half;
    if (m <= 254) {
      const __m256i bias = _mm256_set1_epi8(char(0x80));
      const __m256i limit = _mm256_set1_epi8(char(m ^ 0x80));
      __m256i count = _mm256_setzero_si256();
      uint32_t invalid = ~lanes;
      int i = 0;
      bool gone = false;
      for (; i < n; ++i) {
        count = _mm256_adds_epu8(count, CountAvx2(b + px[i].offset, tables + 64 * std::size_t(i)));
        if ((i & 7) == 7) {
          uint32_t over = uint32_t(_mm256_movemask_epi8(
              _mm256_cmpgt_epi8(_mm256_xor_si256(count, bias), limit)));
          if ((over | invalid) == 0xFFFFFFFFu) { gone = true; break; }
        }
      }
      if (gone) continue;
      uint32_t over = uint32_t(
          _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_xor_si256(count, bias), limit)));
      survivors |= uint64_t(~over & lanes) << (32 * half);
    } else {
      uint32_t alive = lanes;
      std::array<uint16_t, 32> total{};
      for (int start = 0; start < n && alive; start += 255) {
        int end = std::min(n, start + 255);
        __m256i count = _mm256_setzero_si256();
        for (int i = start; i < end; ++i)
          count = _mm256_add_epi8(count, CountAvx2(b + px[i].offset, tables + 64 * std::size_t(i)));
        alignas(32) uint8_t c[32];
        _mm256_store_si256(reinterpret_cast<__m256i*>(c), count);
        alive = 0;
        for (int l = 0; l < 32; ++l) {
          total[std::size_t(l)] = uint16_t(total[std::size_t(l)] + c[l]);
          if ((lanes >> l & 1) && total[std::size_t(l)] <= m) alive |= 1u << l;
        }
      }
      survivors |= uint64_t(alive) << (32 * half);
    }
  }
  return survivors;
}

#endif  // ORVANE_VISION_X86

// ---- colour-count bound ------------------------------------------------------------------------

// The list's template colours fall into at most kMaxGroups groups, each a set of region colours that
// is computed once per region: for a tolerance, a box of colours (per channel ranges) that holds
// every colour some of the template pixels allow; for exact colours, the list colours of one hash
// bucket. A template pixel belongs to a group when every colour it allows is in the group's set. At
// a place, the template's pixels of group g can match at most as many pixels as the place's window
// holds of g's set (each template pixel is compared with its own window pixel), so at least
// sum over g of max(0, k_g - window count of g) pixels differ. Window counts come from a summed-area
// table per group, kept in 16 bits: a window of fewer than 65536 pixels has its count exactly as
// the difference of the four corners modulo 2^16.
constexpr int kMaxGroups = 8;
static_assert(std::tuple_size_v<decltype(FilterWork::local)> == kMaxGroups, "a local table per part");
constexpr int kExactGroups = 2;
constexpr int kBoxSlack = 32;  // how much wider than one colour's allowed box a box may grow
// Tests of many places at once: a band of kTileH rows of places is tested per kernel group of 64
// places, then per tile of kTileW, through the tables' grid (every kCell-th row and column).
constexpr int kTileW = 16, kTileH = 8, kCell = 8;
constexpr std::size_t kMaxBoundPixels = std::size_t(1) << 21;
constexpr long kWholeTablesFrom = 8;  // templates of a list that the bound serves

struct ColourBox {
  std::array<int, 3> lo, hi;  // R, G, B
  int Volume() const {
    return (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
  }
  bool Holds(const ColourBox& b) const {
    for (int c = 0; c < 3; ++c)
      if (b.lo[c] < lo[c] || b.hi[c] > hi[c]) return false;
    return true;
  }
};

inline int ChannelOf(uint32_t p, int c) { return int(p >> (16 - 8 * c) & 0xFF); }

ColourBox AllowedBox(uint32_t colour, Tolerance tol) {
  ColourBox b;
  for (int c = 0; c < 3; ++c) {
    const int v = ChannelOf(colour, c), d = ChannelOf(tol, c);
    b.lo[c] = std::max(0, v - d);
    b.hi[c] = std::min(255, v + d);
  }
  return b;
}

inline uint32_t ColourHash(uint32_t p) {
  const uint32_t h = (p & 0xFFFFFF) * 0x9E3779B1u;
  return h ^ (h >> 16);
}

struct BoundPart {
  int group;
  int count;  // template pixels of the group
};

class CountBound {
 public:
  // Chooses the groups for the templates whose `use` is set and what each of them has of each.
  void Prepare(const std::vector<const Template*>& templates, const std::vector<char>& use,
               Tolerance tol) {
    tol_ = tol;
    groups_ = 0;
    // A long list reads nearly every row of every table, once per template: summing each table
    // whole, in one pass, the first time it is read costs less than summing it band by band.
    whole_ = std::count(use.begin(), use.end(), char(1)) >= kWholeTablesFrom;
    if (parts_.size() < templates.size()) parts_.resize(templates.size());
    for (std::size_t i = 0; i < templates.size(); ++i) parts_[i].clear();
    // The hash table of exact colours is cleared where the last list set it, not whole.
    if (hash_groups_.empty()) hash_groups_.assign(std::size_t(1) << 16 | 4, 0);  // 4 spare bytes for 32-bit gathers
    for (uint16_t h : hash_set_) hash_groups_[h] = 0;
    hash_set_.clear();
    colour_count_ = 0;
    if (tol == 0) {
      // A list of few colours in all (flat pictures of a small palette): a group per colour, each
      // pixel's groups found by comparing it with them, and each part a colour's exact count.
      bool few = true;
      for (std::size_t i = 0; i < templates.size() && few; ++i) {
        if (!use[i]) continue;
        for (const auto& cc : templates[i]->colours()) {
          const auto end = exact_colours_.begin() + colour_count_;
          if (std::find(exact_colours_.begin(), end, cc.colour) != end) continue;
          if (colour_count_ == kMaxGroups) {
            few = false;
            break;
          }
          exact_colours_[std::size_t(colour_count_++)] = cc.colour;
        }
      }
      if (few && colour_count_ > 0) {
        groups_ = colour_count_;
        for (std::size_t i = 0; i < templates.size(); ++i) {
          if (!use[i]) continue;
          std::array<int, kMaxGroups> k{};
          for (const auto& cc : templates[i]->colours())
            k[std::size_t(std::find(exact_colours_.begin(), exact_colours_.end(), cc.colour) - exact_colours_.begin())] +=
                cc.count;
          SetParts(i, k, *templates[i]);
        }
        return;
      }
      colour_count_ = 0;
      groups_ = kExactGroups;
      for (std::size_t i = 0; i < templates.size(); ++i) {
        if (!use[i]) continue;
        std::array<int, kMaxGroups> k{};
        for (const auto& cc : templates[i]->colours()) {
          const uint32_t h = ColourHash(cc.colour);
          const int g = int((h >> 16) % kExactGroups);
          if (!hash_groups_[h & 0xFFFF]) hash_set_.push_back(uint16_t(h & 0xFFFF));
          hash_groups_[h & 0xFFFF] |= uint8_t(1 << g);
          k[std::size_t(g)] += cc.count;
        }
        SetParts(i, k, *templates[i]);
      }
      return;
    }
    // Boxes: the allowed boxes of the list's colours gathered by cell (the top two bits of each
    // channel), heaviest cell first; a cell joins a box that holds it, or widens the box that grows
    // least while it stays narrow, or opens a box while there is room; otherwise its colours stay
    // out of every group.
    std::array<int, 64> weight{};
    std::array<ColourBox, 64> cell{};
    for (std::size_t i = 0; i < templates.size(); ++i) {
      if (!use[i]) continue;
      for (const auto& cc : templates[i]->colours()) {
        const std::size_t c = ClassOf(cc.colour);
        const ColourBox a = AllowedBox(cc.colour, tol);
        cell[c] = weight[c] ? Union(cell[c], a) : a;
        weight[c] += cc.count;
      }
    }
    std::array<int, 64> order;
    for (int c = 0; c < 64; ++c) order[std::size_t(c)] = c;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return weight[std::size_t(a)] > weight[std::size_t(b)]; });
    std::array<int, 3> max_width;
    for (int c = 0; c < 3; ++c)
      max_width[std::size_t(c)] = std::min(256, 2 * ChannelOf(tol, c) + 1 + kBoxSlack);
    for (int c : order) {
      if (!weight[std::size_t(c)]) break;
      const ColourBox& a = cell[std::size_t(c)];
      int best = -1;
      long best_growth = 0;
      bool held = false;
      for (int g = 0; g < groups_ && !held; ++g) {
        if (boxes_[std::size_t(g)].Holds(a)) held = true;
        ColourBox u = Union(boxes_[std::size_t(g)], a);
        bool narrow = true;
        for (int ch = 0; ch < 3; ++ch)
          narrow = narrow && u.hi[ch] - u.lo[ch] + 1 <= max_width[std::size_t(ch)];
        const long growth = long(u.Volume()) - boxes_[std::size_t(g)].Volume();
        if (narrow && (best < 0 || growth < best_growth)) best = g, best_growth = growth;
      }
      if (held) continue;
      if (best >= 0) boxes_[std::size_t(best)] = Union(boxes_[std::size_t(best)], a);
      else if (groups_ < kMaxGroups) boxes_[std::size_t(groups_++)] = a;
    }
    for (auto& table : channel_groups_) table.fill(0);
    for (int g = 0; g < groups_; ++g)
      for (int c = 0; c < 3; ++c)
        for (int v = boxes_[std::size_t(g)].lo[c]; v <= boxes_[std::size_t(g)].hi[c]; ++v)
          channel_groups_[std::size_t(c)][std::size_t(v)] |= uint8_t(1 << g);
    for (std::size_t i = 0; i < templates.size(); ++i) {
      if (!use[i]) continue;
      std::array<int, kMaxGroups> k{};
      for (const auto& cc : templates[i]->colours()) {
        const ColourBox a = AllowedBox(cc.colour, tol);
        int g = -1;
        for (int j = 0; j < groups_; ++j)
          if (boxes_[std::size_t(j)].Holds(a) &&
              (g < 0 || boxes_[std::size_t(j)].Volume() < boxes_[std::size_t(g)].Volume()))
            g = j;
        if (g >= 0) k[std::size_t(g)] += cc.count;
      }
      SetParts(i, k, *templates[i]);
    }
  }

  const std::vector<BoundPart>& Parts(std::size_t i) const { return parts_[i]; }

  // Marks which groups each pixel of `img` is in (computed once per region).
  void SetRegion(const engine::ImageView& img, Isa isa) {
    width_ = img.width;
    height_ = img.height;
    bits_stride_ = img.width + 64;
    bits_.resize(std::size_t(bits_stride_) * std::size_t(img.height) + 64);
    sat_stride_ = (img.width + 1 + kGroup + 31) / 32 * 32;
    for (int y = 0; y < img.height; ++y) {
      uint8_t* out = &bits_[std::size_t(y) * std::size_t(bits_stride_)];
      const uint32_t* row = img.Row(y);
#ifdef ORVANE_VISION_X86
      if (isa == Isa::kAvx512) {
        if (colour_count_ > 0) ColourBitsAvx512(row, img.width, out);
        else if (tol_ == 0) ExactBitsAvx512(row, img.width, out);
        else BoxBitsAvx512(row, img.width, out);
        continue;
      }
#endif
      (void)isa;
      if (colour_count_ > 0)
        for (int x = 0; x < img.width; ++x) {
          const uint32_t p = row[x] & 0xFFFFFF;
          uint8_t b = 0;
          for (int g = 0; g < colour_count_; ++g) b = uint8_t(b | (p == exact_colours_[std::size_t(g)]) << g);
          out[x] = b;
        }
      else if (tol_ == 0)
        for (int x = 0; x < img.width; ++x) out[x] = hash_groups_[ColourHash(row[x]) & 0xFFFF];
      else
        for (int x = 0; x < img.width; ++x) {
          const uint32_t p = row[x];
          out[x] = channel_groups_[0][p >> 16 & 0xFF] & channel_groups_[1][p >> 8 & 0xFF] &
                   channel_groups_[2][p & 0xFF];
        }
    }
    for (int y = 0; y < img.height; ++y)  // past the row end: in no group, for the cell counts
      std::fill_n(&bits_[std::size_t(y) * std::size_t(bits_stride_) + std::size_t(img.width)], 64, uint8_t(0));
    for (int g = 0; g < groups_; ++g) {
      sats_[std::size_t(g)].resize(std::size_t(sat_stride_) * std::size_t(height_ + 1));
      sat_base_[std::size_t(g)].assign(std::size_t(height_ + 1), -1);
    }
    isa_ = isa;
    BuildGrids(isa);
  }

  // The grids: every kCell-th row and column of each group's summed-area table (and the last
  // ones), from counts per cell of kCell x kCell pixels.
  void BuildGrids(Isa isa) {
    const int gw = grid_w(), gh = grid_h(), cells_w = gw - 1;
    static_assert(kCell == 8, "cells are counted eight bytes at a time");
    std::vector<uint16_t>& cells = cells_;
    cells.resize(std::size_t(kMaxGroups) * std::size_t(cells_w + 8));
    for (int g = 0; g < groups_; ++g) {
      auto& grid = grids_[std::size_t(g)];
      grid.resize(std::size_t(gw) * std::size_t(gh));
      std::fill_n(grid.begin(), gw, uint16_t(0));  // the top row; the left column is set row by row
    }
    for (int j = 0; j + 1 < gh; ++j) {
      std::fill(cells.begin(), cells.end(), uint16_t(0));
      const int y1 = std::min(height_, (j + 1) * kCell);
#ifdef ORVANE_VISION_X86
      if (isa == Isa::kAvx512)
        CellCountsAvx512(j * kCell, y1, cells_w);
      else
#endif
        for (int y = j * kCell; y < y1; ++y) {
          const uint8_t* row = &bits_[std::size_t(y) * std::size_t(bits_stride_)];
          for (int i = 0; i < cells_w; ++i) {
            uint64_t v;
            std::memcpy(&v, row + 8 * i, 8);
            for (int g = 0; g < groups_; ++g)
              cells[std::size_t(g) * std::size_t(cells_w + 8) + std::size_t(i)] +=
                  uint16_t(((v >> g) & 0x0101010101010101ull) * 0x0101010101010101ull >> 56);
          }
        }
      (void)isa;
      for (int g = 0; g < groups_; ++g) {
        uint16_t* grid = grids_[std::size_t(g)].data();
        const uint16_t* c = &cells[std::size_t(g) * std::size_t(cells_w + 8)];
        uint16_t* row = grid + std::size_t(j + 1) * std::size_t(gw);
        const uint16_t* above = row - gw;
        row[0] = 0;
#ifdef ORVANE_VISION_X86
        if (isa == Isa::kAvx512) {
          GridRowAvx512(c, cells_w, above, row);
          continue;
        }
#endif
        uint16_t run = 0;
        for (int i = 0; i < cells_w; ++i) {
          run = uint16_t(run + c[i]);
          row[i + 1] = uint16_t(above[i + 1] + run);
        }
      }
    }
  }

  // The summed-area table of group g, built over the rows the bound asks for: entry (y, x) counts
  // the group's pixels left of column x in the rows from some row b of the table down to y,
  // modulo 2^16; rows of sat_stride() entries, height + 1 of them. A window of places needs two
  // rows of the same b (the difference is then its count); SatRows makes rows [lo, hi] such.
  // Rows come in runs from a first row of their own, so the rows no place needs are never summed.
  const uint16_t* SatRows(int g, int lo, int hi) {
    std::vector<int32_t>& base = sat_base_[std::size_t(g)];
    uint16_t* sat = sats_[std::size_t(g)].data();
    if (base[std::size_t(lo)] >= 0 && base[std::size_t(lo)] == base[std::size_t(hi)]) return sat;
    int first, y;
    if (base[std::size_t(lo)] >= 0) {  // the run holding lo goes on down to hi
      first = base[std::size_t(lo)];
      y = lo + 1;
      while (base[std::size_t(y)] == first) ++y;
    } else if (lo > 0 && base[std::size_t(lo - 1)] >= 0) {  // the run just above lo goes on
      first = base[std::size_t(lo - 1)];
      y = lo;
    } else {  // a run of its own from lo
      first = lo;
      std::fill_n(sat + std::size_t(lo) * std::size_t(sat_stride_), sat_stride_, uint16_t(0));
      base[std::size_t(lo)] = lo;
      y = lo + 1;
    }
    for (; y <= hi; ++y) {
      SatRow(g, y, sat);
      base[std::size_t(y)] = first;
    }
    return sat;
  }
  // Whether SatRows(g, lo, hi) has nothing left to sum.
  bool RowsSummed(int g, int lo, int hi) const {
    const std::vector<int32_t>& base = sat_base_[std::size_t(g)];
    return base[std::size_t(lo)] >= 0 && base[std::size_t(lo)] == base[std::size_t(hi)];
  }
  // The window counts of group g for the places of one kernel group of a band: the kGroup places
  // from (x0, y0) on each of `rows` rows, windows of w x h pixels, out[r * kGroup + i] for the
  // place (x0 + i, y0 + r), modulo 2^16 (what a window holds is less). The window columns lie in
  // [x0, x0 + cols); a place whose window passes them does not exist and has some count. The
  // counts of each column over h rows are moved down a row at a time and summed along the row:
  // a row of places costs one sum along the row, not h + 1 rows of a summed-area table.
  // `column` and `prefix` are working memory.
  void LocalCounts(int g, int x0, int y0, int rows, int w, int h, int cols, uint16_t* out,
                   std::vector<uint16_t>& column, std::vector<uint16_t>& prefix) const {
    const int padded = (cols + 31) / 32 * 32;  // whole vectors of columns: bits past a row read 0
    const int reach = std::max(padded, kGroup + w) + 1;  // prefix entries the places may read
    column.resize(std::size_t(padded) + 32);
    prefix.resize(std::size_t(reach) + 32);
    const uint8_t* first = &bits_[std::size_t(y0) * std::size_t(bits_stride_) + std::size_t(x0)];
    const std::size_t row_bits = std::size_t(bits_stride_);
#ifdef ORVANE_VISION_X86
    if (isa_ == Isa::kAvx512) return LocalCountsAvx512(g, first, row_bits, rows, w, h, padded, reach, out, column.data(), prefix.data());
    if (isa_ == Isa::kAvx2) return LocalCountsAvx2(g, first, row_bits, rows, w, h, padded, reach, out, column.data(), prefix.data());
#endif
    uint16_t* c = column.data();
    uint16_t* pre = prefix.data();
    std::fill_n(c, padded, uint16_t(0));
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < padded; ++x) c[x] = uint16_t(c[x] + (first[std::size_t(r) * row_bits + std::size_t(x)] >> g & 1));
    for (int r = 0; r < rows; ++r) {
      if (r > 0) {
        const uint8_t* in = first + std::size_t(r + h - 1) * row_bits;
        const uint8_t* gone = first + std::size_t(r - 1) * row_bits;
        for (int x = 0; x < padded; ++x) c[x] = uint16_t(c[x] + (in[x] >> g & 1) - (gone[x] >> g & 1));
      }
      pre[0] = 0;
      for (int x = 0; x < padded; ++x) pre[x + 1] = uint16_t(pre[x] + c[x]);
      for (int x = padded + 1; x < reach; ++x) pre[x] = pre[padded];
      for (int i = 0; i < kGroup; ++i) out[std::size_t(r) * kGroup + std::size_t(i)] = uint16_t(pre[i + w] - pre[i]);
    }
  }
  bool whole() const { return whole_; }
  int height() const { return height_; }
  const uint16_t* SatTable(int g) const { return sats_[std::size_t(g)].data(); }
  const uint16_t* Grid(int g) const { return grids_[std::size_t(g)].data(); }
  int sat_stride() const { return sat_stride_; }
  int grid_w() const { return (width_ + kCell - 1) / kCell + 1; }
  int grid_h() const { return (height_ + kCell - 1) / kCell + 1; }

 private:
  static ColourBox Union(const ColourBox& a, const ColourBox& b) {
    ColourBox u;
    for (int c = 0; c < 3; ++c) {
      u.lo[c] = std::min(a.lo[c], b.lo[c]);
      u.hi[c] = std::max(a.hi[c], b.hi[c]);
    }
    return u;
  }

  void SetParts(std::size_t i, const std::array<int, kMaxGroups>& k, const Template& t) {
    auto& parts = parts_[i];
    for (int g = 0; g < kMaxGroups; ++g)
      if (k[std::size_t(g)] > 0) parts.push_back({g, k[std::size_t(g)]});
    std::stable_sort(parts.begin(), parts.end(),
                     [](const BoundPart& a, const BoundPart& b) { return a.count > b.count; });
    // Counts are kept in 16 bits; a template of 65536 pixels or more goes without the bound.
    if (t.pixels() >= 65536) parts.clear();
  }

#ifdef ORVANE_VISION_X86
  // Every byte of v looked up in a 256-entry table (four 64-byte parts).
  __attribute__((target("avx512f,avx512bw,avx512vbmi"))) static __m512i Look256(const __m512i* t,
                                                                               __m512i v) {
    const __m512i lo = _mm512_permutex2var_epi8(t[0], v, t[1]);
    const __m512i hi = _mm512_permutex2var_epi8(t[2], v, t[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), lo, hi);
  }

  __attribute__((target("avx512f,avx512bw,avx512vbmi"))) void BoxBitsAvx512(const uint32_t* row,
                                                                            int n, uint8_t* out) const {
    // 64 pixels at a time: their blue, green and red bytes picked apart into a vector each, each
    // looked up in its channel's 256-entry table (two 128-entry lookups chosen by the top bit).
    // Of 32 pixels: lanes 0-31 their blue bytes and 32-63 their green ones; or their red ones.
    alignas(64) static constexpr auto kPick = [] {
      std::array<std::array<uint8_t, 64>, 2> idx{};
      for (int i = 0; i < 64; ++i) {
        idx[0][std::size_t(i)] = uint8_t(i < 32 ? 4 * i : 4 * (i - 32) + 1);
        idx[1][std::size_t(i)] = uint8_t(4 * (i % 32) + 2);
      }
      return idx;
    }();
    __m512i t[3][4];
    for (int c = 0; c < 3; ++c)
      for (int q = 0; q < 4; ++q) t[c][q] = _mm512_loadu_si512(&channel_groups_[std::size_t(c)][std::size_t(64 * q)]);
    const __m512i pick_bg = _mm512_load_si512(kPick[0].data()), pick_r = _mm512_load_si512(kPick[1].data());
    for (int x = 0; x < n; x += 64) {
      __m512i v[4];
      for (int k = 0; k < 4; ++k) v[k] = _mm512_maskz_loadu_epi32(Lanes(n - x - 16 * k), row + x + 16 * k);
      const __m512i bg_lo = _mm512_permutex2var_epi8(v[0], pick_bg, v[1]);
      const __m512i bg_hi = _mm512_permutex2var_epi8(v[2], pick_bg, v[3]);
      const __m512i r_lo = _mm512_permutex2var_epi8(v[0], pick_r, v[1]);
      const __m512i r_hi = _mm512_permutex2var_epi8(v[2], pick_r, v[3]);
      const __m512i b = _mm512_shuffle_i64x2(bg_lo, bg_hi, 0x44), g = _mm512_shuffle_i64x2(bg_lo, bg_hi, 0xEE);
      const __m512i r = _mm512_shuffle_i64x2(r_lo, r_hi, 0x44);
      const __m512i groups = _mm512_and_si512(_mm512_and_si512(Look256(t[0], r), Look256(t[1], g)), Look256(t[2], b));
      const int left = n - x;
      _mm512_mask_storeu_epi8(out + x, left >= 64 ? ~__mmask64(0) : (__mmask64(1) << left) - 1, groups);
    }
  }

  // Each of v's 32 words summed with the words before it (five shifted adds), plus `carry`.
  __attribute__((target("avx512f,avx512bw"), always_inline)) static inline __m512i RowSums16Avx512(__m512i v,
                                                                                                 __m512i carry) {
    alignas(64) static constexpr auto kShift = [] {  // word i takes word i - 2^s
      std::array<std::array<uint16_t, 32>, 5> idx{};
      for (int s = 0; s < 5; ++s)
        for (int i = 0; i < 32; ++i) idx[std::size_t(s)][std::size_t(i)] = uint16_t(std::max(0, i - (1 << s)));
      return idx;
    }();
    for (int s = 0; s < 5; ++s)
      v = _mm512_add_epi16(v, _mm512_maskz_permutexvar_epi16(__mmask32(~((uint64_t(1) << (1 << s)) - 1)),
                                                             _mm512_load_si512(kShift[std::size_t(s)].data()), v));
    return _mm512_add_epi16(v, carry);
  }

  // row[i + 1] = above[i + 1] + c[0] + ... + c[i] for i < n, 32 at a time: each vector's sums in
  // five shifted adds, carried along the row.
  __attribute__((target("avx512f,avx512bw"))) static void GridRowAvx512(const uint16_t* c, int n,
                                                                        const uint16_t* above, uint16_t* row) {
    const __m512i last = _mm512_set1_epi16(31);
    __m512i carry = _mm512_setzero_si512();
    for (int i = 0; i < n; i += 32) {
      const __mmask32 live = n - i >= 32 ? ~__mmask32(0) : (__mmask32(1) << (n - i)) - 1;
      __m512i v = _mm512_maskz_loadu_epi16(live, c + i);
      v = RowSums16Avx512(v, carry);
      carry = _mm512_permutexvar_epi16(last, v);
      _mm512_mask_storeu_epi16(row + 1 + i, live, _mm512_add_epi16(v, _mm512_maskz_loadu_epi16(live, above + 1 + i)));
    }
  }

  // LocalCounts with 32 columns a vector: `padded` columns, prefix entries up to `reach`.
  __attribute__((target("avx512f,avx512bw"))) static void LocalCountsAvx512(
      int g, const uint8_t* first, std::size_t row_bits, int rows, int w, int h, int padded, int reach,
      uint16_t* out, uint16_t* column, uint16_t* prefix) {
    const __m512i bit = _mm512_set1_epi16(short(1 << g)), one = _mm512_set1_epi16(1);
#define ORVANE_IN_GROUP(row, x) \
  _mm512_test_epi16_mask(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>((row) + (x)))), bit)
    for (int x = 0; x < padded; x += 32) {
      __m512i c = _mm512_setzero_si512();
      for (int r = 0; r < h; ++r) c = _mm512_mask_add_epi16(c, ORVANE_IN_GROUP(first + std::size_t(r) * row_bits, x), c, one);
      _mm512_storeu_si512(column + x, c);
    }
    const __m512i last = _mm512_set1_epi16(31);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* in = first + std::size_t(r + h - 1) * row_bits;
      const uint8_t* gone = first + std::size_t(r > 0 ? r - 1 : 0) * row_bits;
      __m512i carry = _mm512_setzero_si512();
      prefix[0] = 0;
      for (int x = 0; x < padded; x += 32) {
        __m512i c = _mm512_loadu_si512(column + x);
        if (r > 0) {
          c = _mm512_mask_add_epi16(c, ORVANE_IN_GROUP(in, x), c, one);
          c = _mm512_mask_sub_epi16(c, ORVANE_IN_GROUP(gone, x), c, one);
          _mm512_storeu_si512(column + x, c);
        }
        c = RowSums16Avx512(c, carry);
        carry = _mm512_permutexvar_epi16(last, c);
        _mm512_storeu_si512(prefix + 1 + x, c);
      }
      for (int x = padded + 1; x < reach; x += 32) _mm512_storeu_si512(prefix + x, carry);
      for (int i = 0; i < kGroup; i += 32)
        _mm512_storeu_si512(out + std::size_t(r) * kGroup + std::size_t(i),
                            _mm512_sub_epi16(_mm512_loadu_si512(prefix + i + w), _mm512_loadu_si512(prefix + i)));
    }
#undef ORVANE_IN_GROUP
  }

  // The same with 16 columns a vector.
  __attribute__((target("avx2"))) static void LocalCountsAvx2(int g, const uint8_t* first, std::size_t row_bits,
                                                              int rows, int w, int h, int padded, int reach,
                                                              uint16_t* out, uint16_t* column, uint16_t* prefix) {
    const __m256i bit = _mm256_set1_epi16(short(1 << g)), one = _mm256_set1_epi16(1);
    // 1 in the lanes of the group's pixels.
#define ORVANE_IN_GROUP(row, x)                                                                                \
  _mm256_min_epu16(_mm256_and_si256(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>((row) + (x)))), \
                                    bit),                                                                      \
                   one)
    for (int x = 0; x < padded; x += 16) {
      __m256i c = _mm256_setzero_si256();
      for (int r = 0; r < h; ++r) c = _mm256_add_epi16(c, ORVANE_IN_GROUP(first + std::size_t(r) * row_bits, x));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + x), c);
    }
    for (int r = 0; r < rows; ++r) {
      const uint8_t* in = first + std::size_t(r + h - 1) * row_bits;
      const uint8_t* gone = first + std::size_t(r > 0 ? r - 1 : 0) * row_bits;
      __m256i carry = _mm256_setzero_si256();
      prefix[0] = 0;
      for (int x = 0; x < padded; x += 16) {
        __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + x));
        if (r > 0) {
          c = _mm256_sub_epi16(_mm256_add_epi16(c, ORVANE_IN_GROUP(in, x)), ORVANE_IN_GROUP(gone, x));
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + x), c);
        }
        // Sums within each half, then the low half's total into the high half, then the carry.
        c = _mm256_add_epi16(c, _mm256_slli_si256(c, 2));
        c = _mm256_add_epi16(c, _mm256_slli_si256(c, 4));
        c = _mm256_add_epi16(c, _mm256_slli_si256(c, 8));
        __m256i low_total = _mm256_permute2x128_si256(c, c, 0x08);  // [0, low]
        low_total = _mm256_unpackhi_epi64(_mm256_shufflehi_epi16(low_total, 0xFF), _mm256_shufflehi_epi16(low_total, 0xFF));
        c = _mm256_add_epi16(_mm256_add_epi16(c, low_total), carry);
        __m256i top = _mm256_permute4x64_epi64(c, 0xFF);
        top = _mm256_shufflehi_epi16(top, 0xFF);
        carry = _mm256_unpackhi_epi64(top, top);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(prefix + 1 + x), c);
      }
      for (int x = padded + 1; x < reach; x += 16) _mm256_storeu_si256(reinterpret_cast<__m256i*>(prefix + x), carry);
      for (int i = 0; i < kGroup; i += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::size_t(r) * kGroup + std::size_t(i)),
                            _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + i + w)),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + i))));
    }
#undef ORVANE_IN_GROUP
  }

  // Adds the group counts of rows [y0, y1) per cell of eight columns to cells_.
  __attribute__((target("avx512f,avx512bw"))) void CellCountsAvx512(int y0, int y1, int cells_w) {
    const __m512i zero = _mm512_setzero_si512();
    for (int i = 0; i < cells_w; i += 8) {  // eight cells, 64 bytes of group bits
      __m512i acc[kMaxGroups];
      for (int g = 0; g < groups_; ++g) acc[g] = zero;
      for (int y = y0; y < y1; ++y) {
        const __m512i v = _mm512_loadu_si512(&bits_[std::size_t(y) * std::size_t(bits_stride_) + std::size_t(8 * i)]);
        for (int g = 0; g < groups_; ++g)
          acc[g] = _mm512_add_epi64(acc[g], _mm512_sad_epu8(_mm512_and_si512(v, _mm512_set1_epi8(char(1 << g))), zero));
      }
      for (int g = 0; g < groups_; ++g)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&cells_[std::size_t(g) * std::size_t(cells_w + 8) + std::size_t(i)]),
                         _mm512_cvtepi64_epi16(_mm512_srli_epi64(acc[g], unsigned(g))));
    }
  }

  // Each pixel's group is the list colour it equals, found by compares, 16 pixels at a time.
  __attribute__((target("avx512f,avx512bw"))) void ColourBitsAvx512(const uint32_t* row, int n,
                                                                    uint8_t* out) const {
    const __m512i rgb = _mm512_set1_epi32(0xFFFFFF);
    __m512i colour[kMaxGroups];
    for (int g = 0; g < colour_count_; ++g) colour[g] = _mm512_set1_epi32(int(exact_colours_[std::size_t(g)]));
    for (int x = 0; x < n; x += 16) {
      const __mmask16 live = n - x >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - x)) - 1);
      const __m512i p = _mm512_and_si512(_mm512_maskz_loadu_epi32(live, row + x), rgb);
      __m512i bits = _mm512_setzero_si512();
      for (int g = 0; g < colour_count_; ++g)
        bits = _mm512_mask_or_epi32(bits, _mm512_cmpeq_epi32_mask(p, colour[g]), bits, _mm512_set1_epi32(1 << g));
      _mm512_mask_cvtepi32_storeu_epi8(out + x, live, bits);
    }
  }

  __attribute__((target("avx512f,avx512bw"))) void ExactBitsAvx512(const uint32_t* row, int n,
                                                                   uint8_t* out) const {
    const __m512i rgb = _mm512_set1_epi32(0xFFFFFF), k = _mm512_set1_epi32(int(0x9E3779B1u)),
                  low16 = _mm512_set1_epi32(0xFFFF), low8 = _mm512_set1_epi32(0xFF);
    for (int x = 0; x < n; x += 16) {
      const __mmask16 live = n - x >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - x)) - 1);
      __m512i h = _mm512_mullo_epi32(_mm512_and_si512(_mm512_maskz_loadu_epi32(live, row + x), rgb), k);
      h = _mm512_and_si512(_mm512_xor_si512(h, _mm512_srli_epi32(h, 16)), low16);
      __m512i g = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live, h, hash_groups_.data(), 1);
      _mm512_mask_cvtepi32_storeu_epi8(out + x, live, _mm512_and_si512(g, low8));
    }
  }

  // One row of the summed-area table: out[x + 1] = prev[x + 1] + (group pixels of the row up to x).
  // Sums of 64 pixels in bytes (six shifted adds), then widened and carried along the row.
  __attribute__((target("avx512f,avx512bw,avx512vbmi"))) static void SatRowAvx512(
      const uint8_t* b, int g, int n, const uint16_t* prev, uint16_t* out, int stride) {
    // Byte i takes byte i - 2^s, for s < 6 (a row is summed in many short calls: no set-up per call).
    alignas(64) static constexpr auto kShift = [] {
      std::array<std::array<uint8_t, 64>, 6> idx{};
      for (int s = 0; s < 6; ++s)
        for (int i = 0; i < 64; ++i) idx[std::size_t(s)][std::size_t(i)] = uint8_t(std::max(0, i - (1 << s)));
      return idx;
    }();
    __m512i shift[6];
    __mmask64 keep[6];
    for (int s = 0; s < 6; ++s) {
      shift[s] = _mm512_load_si512(kShift[std::size_t(s)].data());
      keep[s] = __mmask64(~((uint64_t(1) << (1 << s)) - 1));
    }
    const __m512i last = _mm512_set1_epi16(31), bit = _mm512_set1_epi8(char(1 << g)),
                  one = _mm512_set1_epi8(1);
    __m512i carry = _mm512_setzero_si512();
    out[0] = 0;
    int x = 0;
    for (; x < n; x += 64) {  // bytes past n count only in entries past n
      __m512i v = _mm512_maskz_mov_epi8(_mm512_test_epi8_mask(_mm512_loadu_si512(b + x), bit), one);
      for (int s = 0; s < 6; ++s) v = _mm512_add_epi8(v, _mm512_maskz_permutexvar_epi8(keep[s], shift[s], v));
      const __m512i lo = _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(v)), carry);
      const __m512i hi = _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(v, 1)), carry);
      carry = _mm512_permutexvar_epi16(last, hi);
      _mm512_storeu_si512(out + 1 + x, _mm512_add_epi16(lo, _mm512_loadu_si512(prev + 1 + x)));
      _mm512_storeu_si512(out + 33 + x, _mm512_add_epi16(hi, _mm512_loadu_si512(prev + 33 + x)));
    }
    // The rest of the row (read only for places that do not exist) repeats the row's total.
    const __m512i total = _mm512_set1_epi16(short(out[n]));
    for (int i = x + 1; i < stride; i += 32)
      _mm512_mask_storeu_epi16(out + i, stride - i >= 32 ? __mmask32(~0u) : __mmask32((1u << (stride - i)) - 1), total);
  }

  __attribute__((target("avx2"))) static void SatRowAvx2(const uint8_t* b, int g, int n,
                                                         const uint16_t* prev, uint16_t* out,
                                                         int stride) {
    __m256i carry = _mm256_setzero_si256();
    out[0] = 0;
    int x = 0;
    const __m256i bit = _mm256_set1_epi16(short(1 << g));
    for (; x < n; x += 16) {
      __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)));
      v = _mm256_min_epu16(_mm256_and_si256(v, bit), _mm256_set1_epi16(1));
      if (n - x < 16) {
        alignas(32) uint16_t live[16];
        for (int i = 0; i < 16; ++i) live[i] = i < n - x ? 0xFFFF : 0;
        v = _mm256_and_si256(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(live)));
      }
      v = _mm256_add_epi16(v, _mm256_slli_si256(v, 2));
      v = _mm256_add_epi16(v, _mm256_slli_si256(v, 4));
      v = _mm256_add_epi16(v, _mm256_slli_si256(v, 8));
      // Low half's total into the high half.
      __m256i low_total = _mm256_permute2x128_si256(v, v, 0x08);  // [0, low]
      low_total = _mm256_unpackhi_epi64(_mm256_shufflehi_epi16(low_total, 0xFF),
                                        _mm256_shufflehi_epi16(low_total, 0xFF));
      v = _mm256_add_epi16(_mm256_add_epi16(v, low_total), carry);
      __m256i top = _mm256_permute4x64_epi64(v, 0xFF);
      top = _mm256_shufflehi_epi16(top, 0xFF);
      carry = _mm256_unpackhi_epi64(top, top);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 1 + x),
                          _mm256_add_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prev + 1 + x))));
    }
    for (int i = x + 1; i < stride; ++i) out[i] = out[n];
  }
#endif

  // Table row y (y >= 1) from row y - 1 and the group bits of pixel row y - 1.
  void SatRow(int g, int y, uint16_t* sat) const {
    SumRow(&bits_[std::size_t(y - 1) * std::size_t(bits_stride_)], g, width_,
           sat + std::size_t(y - 1) * std::size_t(sat_stride_), sat + std::size_t(y) * std::size_t(sat_stride_),
           sat_stride_);
  }
  // out[x + 1] = prev[x + 1] + (pixels of group g among b[0..x]) for x < n; entries past n up to
  // `stride` are read only for places that do not exist.
  void SumRow(const uint8_t* b, int g, int n, const uint16_t* prev, uint16_t* out, int stride) const {
#ifdef ORVANE_VISION_X86
    if (isa_ == Isa::kAvx512) return SatRowAvx512(b, g, n, prev, out, stride);
    if (isa_ == Isa::kAvx2) return SatRowAvx2(b, g, n, prev, out, stride);
#endif
    uint16_t run = 0;
    out[0] = 0;
    for (int x = 0; x < n; ++x) {
      run = uint16_t(run + (b[x] >> g & 1));
      out[x + 1] = uint16_t(prev[x + 1] + run);
    }
    for (int x = n + 1; x < stride; ++x) out[x] = out[n];
  }

  Tolerance tol_ = 0;
  Isa isa_ = Isa::kPortable;
  int groups_ = 0;
  bool whole_ = false;  // tables are summed whole
  std::array<ColourBox, kMaxGroups> boxes_{};
  std::array<std::array<uint8_t, 256>, 3> channel_groups_{};
  std::vector<uint8_t> hash_groups_;
  std::array<uint32_t, kMaxGroups> exact_colours_{};  // with colour_count_ > 0: group g's one colour
  int colour_count_ = 0;
  std::vector<std::vector<BoundPart>> parts_;
  int width_ = 0, height_ = 0, bits_stride_ = 0, sat_stride_ = 0;
  std::vector<uint8_t> bits_;
  std::array<std::vector<uint16_t>, kMaxGroups> sats_, grids_;
  std::array<std::vector<int32_t>, kMaxGroups> sat_base_;  // per table row: the first row of its run, -1: none
  std::vector<uint16_t> cells_;
  std::vector<uint16_t> hash_set_;  // entries of hash_groups_ the list set
};

// What one template's bound needs: its parts' tables, counts and the window size.
// A part's table rows are summed only when a place still left needs that part: the parts come
// largest first, and on a busy screen the first one alone rules out nearly every place, so most
// groups' tables are never summed where the search goes.
struct BoundQuery {
  int parts = 0;
  std::array<const uint16_t*, kMaxGroups> grid{};
  std::array<int, kMaxGroups> group{};
  int grid_w = 0;
  std::array<uint16_t, kMaxGroups> count{};
  int stride = 0, w = 0, h = 0, m = 0;
  CountBound* bound = nullptr;
  // The table rows the places being tested read, and which parts have them summed. With local
  // tables (`local` set) the tables cover only the windows of one kernel group of places in one
  // band, from (ox, oy); otherwise they are the whole region's.
  int rows_lo = 0, rows_hi = -1, ox = 0, oy = 0, local_cols = 0;
  int sat_stride = 0;
  FilterWork* local = nullptr;  // its window counts, one table per part
  mutable uint32_t summed = 0;

  // The places of rows [y0, y1] come next: their parts' rows are summed as they are first read.
  void NeedRows(int y0, int y1) {
    rows_lo = y0;
    rows_hi = y1 + h;
    summed = 0;
    ox = oy = 0;
    stride = sat_stride;
    local = nullptr;
  }
  // The places of rows [y0, y1] from column x0, at most kGroup of them: their window counts,
  // the windows' columns in [x0, x0 + cols), in the work's tables.
  void NeedLocal(FilterWork& work, int x0, int y0, int y1, int cols) {
    NeedRows(y0, y1);
    ox = x0;
    oy = y0;
    local_cols = cols;
    stride = kGroup;
    local = &work;
  }
  // With local counts, the place (x, y) has its window's count at Corner(x, y) of the table.
  const uint16_t* Table(int p) const {
    const int g = group[std::size_t(p)];
    if (local) {
      uint16_t* table = local->local[std::size_t(p)].data();
      if (!(summed >> p & 1)) {
        summed |= 1u << p;
        bound->LocalCounts(g, ox, oy, rows_hi - h - rows_lo + 1, w, h, local_cols, table, local->column,
                           local->prefix);
      }
      return table;
    }
    if (!(summed >> p & 1)) {
      summed |= 1u << p;
      return bound->whole() ? bound->SatRows(g, 0, bound->height()) : bound->SatRows(g, rows_lo, rows_hi);
    }
    return bound->SatTable(g);
  }
  // Where the place at (x, y) has its top left corner in the tables.
  std::size_t Corner(int x, int y) const {
    return std::size_t(y - oy) * std::size_t(stride) + std::size_t(x - ox);
  }

  // Whether at most m pixels may match of the place at (x, y).
  bool Within(int x, int y) const {
    int total = 0;
    const std::size_t top = Corner(x, y), bottom = top + std::size_t(h) * std::size_t(stride);
    for (int p = 0; p < parts && total <= m; ++p) {
      const uint16_t* s = Table(p);
      const int n = local ? s[top] : uint16_t(s[bottom + std::size_t(w)] - s[bottom] - s[top + std::size_t(w)] + s[top]);
      total += std::max(0, count[std::size_t(p)] - n);
    }
    return total <= m;
  }

  // The same for the windows in [x, x + cw) x [y, y + ch), x and y multiples of kCell, through a
  // window grown to the next grid lines: more pixels, so at most as many differences.
  // Stops adding once over m, the only question asked of it.
  int CoarseDeficit(int x, int y, int cw, int ch) const {
    int total = 0;
    const std::size_t x0 = std::size_t(x / kCell), x1 = std::size_t((x + cw + kCell - 1) / kCell);
    const std::size_t top = std::size_t(y / kCell) * std::size_t(grid_w),
                      bottom = std::size_t((y + ch + kCell - 1) / kCell) * std::size_t(grid_w);
    for (int p = 0; p < parts && total <= m; ++p) {
      const uint16_t* s = grid[std::size_t(p)];
      const int n = uint16_t(s[bottom + x1] - s[bottom + x0] - s[top + x1] + s[top + x0]);
      total += std::max(0, count[std::size_t(p)] - n);
    }
    return total;
  }
};

// Which of the `valid` places x0 + lane of row y the bound leaves.
using BoundKernel = uint64_t (*)(const BoundQuery& q, int x0, int y, uint64_t valid);

uint64_t BoundPortable(const BoundQuery& q, int x0, int y, uint64_t valid) {
  uint64_t out = 0;
  for (uint64_t lanes = valid; lanes; lanes &= lanes - 1) {
    const int lane = __builtin_ctzll(lanes);
    if (q.Within(x0 + lane, y)) out |= uint64_t(1) << lane;
  }
  return out;
}

#ifdef ORVANE_VISION_X86
__attribute__((target("avx512f,avx512bw"))) uint64_t BoundAvx512(const BoundQuery& q, int x0, int y,
                                                                  uint64_t valid) {
  uint64_t out = 0;
  const __m512i limit = _mm512_set1_epi16(short(uint16_t(q.m)));
  for (int half = 0; half < 2; ++half) {
    const uint32_t lanes = uint32_t(valid >> (32 * half));
    if (!lanes) continue;
    const std::size_t top = q.Corner(x0 + 32 * half, y);
    const std::size_t bottom = top + std::size_t(q.h) * std::size_t(q.stride);
    __m512i acc = _mm512_setzero_si512();
    for (int p = 0; p < q.parts; ++p) {
      const uint16_t* s = q.Table(p);
      // The next row of places reads the next rows of the tables, usually for the same places.
      for (const uint16_t* next : {s + top + q.stride, s + bottom + q.stride}) {
        _mm_prefetch(reinterpret_cast<const char*>(next), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(next + 32), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(next + q.w + 31), _MM_HINT_T0);
      }
      __m512i n;
      if (q.local) {
        n = _mm512_loadu_si512(s + top);
      } else {
        const __m512i a = _mm512_loadu_si512(s + bottom + q.w), b = _mm512_loadu_si512(s + bottom),
                      c = _mm512_loadu_si512(s + top + q.w), d = _mm512_loadu_si512(s + top);
        n = _mm512_sub_epi16(_mm512_add_epi16(a, d), _mm512_add_epi16(b, c));
      }
      acc = _mm512_adds_epu16(acc, _mm512_subs_epu16(_mm512_set1_epi16(short(q.count[std::size_t(p)])), n));
      // The parts come largest first; once every place is over, the rest need not be read.
      if (p + 1 < q.parts && (_mm512_cmple_epu16_mask(acc, limit) & lanes) == 0) break;
    }
    out |= uint64_t(_mm512_cmple_epu16_mask(acc, limit) & lanes) << (32 * half);
  }
  return out;
}

__attribute__((target("avx2"))) uint64_t BoundAvx2(const BoundQuery& q, int x0, int y, uint64_t valid) {
  uint64_t out = 0;
  const __m256i bias = _mm256_set1_epi16(short(0x8000));
  const __m256i limit = _mm256_set1_epi16(short(uint16_t(q.m) ^ 0x8000));
  for (int quarter = 0; quarter < 4; ++quarter) {
    const uint32_t lanes = uint32_t(valid >> (16 * quarter)) & 0xFFFF;
    if (!lanes) continue;
    const std::size_t top = q.Corner(x0 + 16 * quarter, y);
    const std::size_t bottom = top + std::size_t(q.h) * std::size_t(q.stride);
    __m256i acc = _mm256_setzero_si256();
    uint32_t over_lanes = 0;
    for (int p = 0; p < q.parts; ++p) {
      const uint16_t* s = q.Table(p);
      for (const uint16_t* next : {s + top + q.stride, s + bottom + q.stride}) {
        _mm_prefetch(reinterpret_cast<const char*>(next), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(next + q.w + 15), _MM_HINT_T0);
      }
      __m256i n;
      if (q.local) {
        n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + top));
      } else {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + bottom + std::size_t(q.w))),
                      b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + bottom)),
                      c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + top + std::size_t(q.w))),
                      d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + top));
        n = _mm256_sub_epi16(_mm256_add_epi16(a, d), _mm256_add_epi16(b, c));
      }
      acc = _mm256_adds_epu16(acc, _mm256_subs_epu16(_mm256_set1_epi16(short(q.count[std::size_t(p)])), n));
      // Unsigned 16-bit acc > m, through the signed compare on biased values; words to bits.
      const __m256i over = _mm256_cmpgt_epi16(_mm256_xor_si256(acc, bias), limit);
      const uint32_t bits = uint32_t(_mm256_movemask_epi8(_mm256_packs_epi16(over, over)));
      over_lanes = (bits & 0xFF) | (bits >> 8 & 0xFF00);
      if ((~over_lanes & lanes) == 0) break;  // every place over: the other parts need not be read
    }
    out |= uint64_t(~over_lanes & lanes) << (16 * quarter);
  }
  return out;
}
#endif

std::optional<Place> FilterSearch(const engine::ImageView& img, ClassMap& cm, FilterWork& work,
                                  const Template& t, CountBound* bound,
                                  const std::vector<BoundPart>* parts, Tolerance tol, int m,
                                  int direction, Isa isa) {
  // The colour-count bound, when the template's grouped pixels are more than it may lose.
  BoundQuery q;
  BoundKernel bound_kernel = nullptr;
  bool bounded = false;
  if (bound && parts) {
    int grouped = 0;
    for (const BoundPart& p : *parts) grouped += p.count;
    bounded = grouped > m;
  }
  // Tiles of kTileW x kTileH places are ruled out together when the union of their windows (of
  // fewer than 65536 pixels, for the 16-bit counts) already lacks enough of the groups' colours.
  const bool tiled = bounded && (kGroup + kCell + t.width()) * (kTileH + kCell + t.height()) < 65536;
  // Then the places one by one (measured faster than leaving them to the class filter, even at 0.9).
  if (bounded) {
    q.bound = bound;
    for (const BoundPart& p : *parts) {
      q.group[std::size_t(q.parts)] = p.group;
      q.grid[std::size_t(q.parts)] = bound->Grid(p.group);
      q.count[std::size_t(q.parts++)] = uint16_t(p.count);
    }
    q.sat_stride = q.stride = bound->sat_stride();
    q.grid_w = bound->grid_w();
    q.w = t.width();
    q.h = t.height();
    q.m = m;
    bound_kernel = BoundPortable;
#ifdef ORVANE_VISION_X86
    if (isa == Isa::kAvx512) bound_kernel = BoundAvx512;
    if (isa == Isa::kAvx2) bound_kernel = BoundAvx2;
#endif
  }
  const int places_w = img.width - t.width() + 1, places_h = img.height - t.height() + 1;
  const int groups = (places_w + kGroup - 1) / kGroup;
  std::vector<uint64_t>& tile_mask = work.tile_mask;
  tile_mask.assign(tiled ? std::size_t(groups) : 0, 0);
  int band = -1;
  bool band_empty = false;
  int band_rows_summed = -1;  // the place row up to which the region's tables were last summed
  FilterKernel kernel = FilterPortable;
  bool prepared = false;
  const bool reverse = direction == 3;
  for (int r = 0; r < places_h; ++r) {
    const int py = reverse ? places_h - 1 - r : r;
    if (tiled && py / kTileH != band) {
      band = py / kTileH;
      const int y0 = band * kTileH, ch = std::min(kTileH, places_h - y0) - 1 + t.height();
      std::fill(tile_mask.begin(), tile_mask.end(), 0);
      band_empty = true;
      for (int gx = 0; gx < places_w; gx += kGroup) {
        // The tiles of a whole kernel group at once first: most of a screen goes there.
        if (q.CoarseDeficit(gx, y0, std::min(kGroup, places_w - gx) - 1 + t.width(), ch) > m)
          continue;
        for (int x0 = gx; x0 < std::min(places_w, gx + kGroup); x0 += kTileW) {
          const int cw = std::min(kTileW, places_w - x0) - 1 + t.width();
          if (q.CoarseDeficit(x0, y0, cw, ch) <= m)
            tile_mask[std::size_t(x0 / kGroup)] |= ((uint64_t(1) << kTileW) - 1) << (x0 % kGroup),
                band_empty = false;
        }
      }
      if (!band_empty) {
        // The band's places one by one, through tables of the kernel groups whose tiles are left
        // when they are few (a table row then sums a kernel group's windows, not the region's
        // width), else through the region's tables. Either way the bound leaves the same places.
        const int y1 = std::min(places_h, y0 + kTileH) - 1, rows = y1 - y0 + 1;
        int alive = 0;
        for (uint64_t m64 : tile_mask) alive += m64 != 0;
        // In units of a 64-column row of the region's tables: a row of window counts costs one sum
        // along 32-column vectors, each column's count moving down a row a little.
        const int cols = std::min(kGroup - 1 + t.width(), img.width);
        const long local_cost = long(alive) * ((cols + 31) / 32) * (3 * t.height() + 20 * rows) / 26;
        // The region's tables may have these rows already, summed for an earlier template of the
        // list: then they cost nothing more (the first part is the one nearly always read).
        const long region_cost = bound->RowsSummed(q.group[0], y0, y1 + t.height()) ? 0
                                 : long((img.width + 63) / 64) * (band_rows_summed == y0 ? rows : rows + t.height());
        const bool local = !bound->whole() && local_cost < region_cost;
        if (local) {
          for (int p = 0; p < q.parts; ++p) work.local[std::size_t(p)].resize(std::size_t(kGroup) * std::size_t(rows));
        } else {
          q.NeedRows(y0, y1);
          band_rows_summed = y1 + 1;
        }
        work.band_mask.assign(std::size_t(kTileH) * std::size_t(groups), 0);
        work.band_groups.clear();
        for (int g = 0; g < groups; ++g) {
          const uint64_t tiles = tile_mask[std::size_t(g)];
          if (!tiles) continue;
          const int x0 = g * kGroup;
          if (local) q.NeedLocal(work, x0, y0, y1, std::min(kGroup - 1 + t.width(), img.width - x0));
          uint64_t any = 0;
          for (int y = y0; y <= y1; ++y)
            any |= work.band_mask[std::size_t(y - y0) * std::size_t(groups) + std::size_t(g)] =
                bound_kernel(q, x0, y, tiles);
          if (any) work.band_groups.push_back(g);
        }
        band_empty = work.band_groups.empty();
      }
    }
    if (tiled && band_empty) continue;
    if (bounded && !tiled) q.NeedRows(py, py);
    // In a band, only the kernel groups with places the bound left.
    const int visits = tiled ? int(work.band_groups.size()) : groups;
    for (int gi = 0; gi < visits; ++gi) {
      const int k = reverse ? visits - 1 - gi : gi;
      const int g = tiled ? work.band_groups[std::size_t(k)] : k;
      const int x0 = g * kGroup;
      const int lanes = std::min(kGroup, places_w - x0);
      uint64_t valid = lanes == 64 ? ~uint64_t(0) : (uint64_t(1) << lanes) - 1;
      if (tiled) valid &= work.band_mask[std::size_t(py - band * kTileH) * std::size_t(groups) + std::size_t(g)];
      else if (bounded && valid) valid = bound_kernel(q, x0, py, valid);
      if (!valid) continue;
      if (!prepared) {
        prepared = true;
        if (!cm.started) cm.Start();
        PrepareFilter(t, tol, cm, work);
#ifdef ORVANE_VISION_X86
        if (isa == Isa::kAvx512) kernel = FilterAvx512;
        if (isa == Isa::kAvx2) {
          kernel = FilterAvx2;
          work.tables.resize(work.pixels.size() * 64);
          for (std::size_t i = 0; i < work.pixels.size(); ++i)
            for (int c = 0; c < 64; ++c)
              work.tables[i * 64 + std::size_t(c)] = uint8_t(work.pixels[i].reject >> c & 1);
        }
#endif
      }
      cm.EnsureRows(py, py + t.height());
      uint64_t survivors = kernel(&cm.cls[std::size_t(py) * std::size_t(cm.stride) + std::size_t(x0)],
                                  work.pixels.data(), int(work.pixels.size()), m, valid, work.tables.data());
      while (survivors) {
        const int lane = reverse ? 63 - __builtin_clzll(survivors) : __builtin_ctzll(survivors);
        survivors &= ~(uint64_t(1) << lane);
        if (Verify(img, t, x0 + lane, py, tol, m)) return Place{x0 + lane, py};
      }
    }
  }
  return std::nullopt;
}

// ---- exact-colour run index ---------------------------------------------------------------------

// Where in the region the runs of the listed templates occur, found in one read of the region.
class RunIndex {
 public:
  // Forgets the last search but keeps the memory, so searches do not page-fault fresh buffers.
  void Reset() {
    // Only the slots the last list took are cleared, not the whole table.
    for (const uint32_t k : keys_) {
      uint32_t s = k & mask_;
      while (slots_[s].id < 0 || slots_[s].key != k) s = (s + 1) & mask_;
      slots_[s] = Slot{};
    }
    keys_.clear();
    tile_ids_.clear();
    if (slots_.empty()) Rehash(1024);
  }

  // Adds the runs of `t`'s first `step` cuts, one cut after the other; returns where its run ids
  // start, for Candidates.
  std::size_t AddTemplate(const Template& t, int step) {
    const std::size_t first = tile_ids_.size();
    for (int cut = 0; cut < step; ++cut)
      for (int i = 0; i < t.tiles(cut); ++i) tile_ids_.push_back(Intern(t.tile_key(i, cut)));
    return first;
  }

  // Finds where the added runs occur in `img`, at every `step`-th position (1, 2 or 4): a place
  // at x then has the runs of its cut c, where x + c is a multiple of the step, at indexed
  // positions, and only one position in `step` is read for keys.
  void Scan(const engine::ImageView& img, Isa isa, int step) {
    std::vector<uint32_t>& count = count_;
    count.assign(keys_.size(), 0);
    auto& hits = hits_;  // key id, position
    hits.clear();
    std::vector<uint32_t>& row_keys = row_keys_;
    row_keys.resize(std::size_t(std::max(0, img.width)) + 16);  // vector stores write 16 at a time
    const int n = img.width - Template::kTileWidth + 1;
    width_ = img.width;
    FillBloom();
    std::vector<uint32_t>& xs = xs_;
    xs.resize(row_keys.size());
    for (int y = 0; y < img.height && n > 0; ++y) {
      // Positions whose key passes the bloom filter, with their keys.
      const int found = RowCandidates(img.Row(y), n, step, row_keys.data(), xs.data(), isa);
      for (int i = 0; i < found; ++i) {
        const uint32_t k = row_keys[std::size_t(i)];
        for (uint32_t s = k & mask_;; s = (s + 1) & mask_) {
          const int id = slots_[s].id;
          if (id < 0) break;
          if (slots_[s].key == k) {
            ++count[std::size_t(id)];
            hits.emplace_back(uint32_t(id), uint32_t(y * img.width) + xs[std::size_t(i)]);
            break;
          }
        }
      }
    }
    start_.assign(keys_.size() + 1, 0);
    for (std::size_t i = 0; i < keys_.size(); ++i) start_[i + 1] = start_[i] + count[i];
    positions_.resize(hits.size());
    fill_.assign(start_.begin(), start_.end() - 1);
    for (auto& [id, pos] : hits) positions_[fill_[id]++] = pos;
  }

  // Places where `t` may match with at most m differing pixels, in scan order, into `places`; false
  // when the runs are too common for the index to be worth it.
  // With the `step` the scan had (AddTemplate added that many cuts): each cut's m + 1 rarest runs.
  bool Candidates(const Template& t, std::size_t first, int m, int step, int img_w, int img_h,
                  std::size_t budget, std::vector<int>& order, std::vector<uint32_t>& places) const {
    const std::size_t take = std::size_t(m) + 1;
    auto occurrences = [&](int id) { return start_[std::size_t(id) + 1] - start_[std::size_t(id)]; };
    // The m + 1 rarest runs of each cut, as indexes into that cut's run ids.
    order.clear();
    std::size_t total = 0;
    for (int cut = 0, cut_first = 0; cut < step; cut_first += t.tiles(cut), ++cut) {
      const int* ids = &tile_ids_[first + std::size_t(cut_first)];
      const std::size_t begin = order.size();
      for (int i = 0; i < t.tiles(cut); ++i) order.push_back(i);
      std::partial_sort(order.begin() + std::ptrdiff_t(begin), order.begin() + std::ptrdiff_t(begin + take),
                        order.end(), [&](int a, int b) { return occurrences(ids[a]) < occurrences(ids[b]); });
      order.resize(begin + take);
      for (std::size_t i = begin; i < order.size(); ++i) total += occurrences(ids[order[i]]);
    }
    if (total > budget) return false;
    places.clear();
    const int places_w = img_w - t.width() + 1, places_h = img_h - t.height() + 1;
    for (int cut = 0, cut_first = 0; cut < step; cut_first += t.tiles(cut), ++cut) {
      const int* ids = &tile_ids_[first + std::size_t(cut_first)];
      for (std::size_t i = std::size_t(cut) * take; i < std::size_t(cut + 1) * take; ++i) {
        const int tile = order[i];
        const int tx = cut + (tile % t.tiles_per_row(cut)) * Template::kTileWidth;
        const int ty = tile / t.tiles_per_row(cut);
        const int id = ids[tile];
        for (uint32_t j = start_[std::size_t(id)]; j < start_[std::size_t(id) + 1]; ++j) {
          const int x = int(positions_[j] % uint32_t(width_)) - tx;
          const int y = int(positions_[j] / uint32_t(width_)) - ty;
          if (x >= 0 && y >= 0 && x < places_w && y < places_h)
            places.push_back(uint32_t(y) * uint32_t(img_w) + uint32_t(x));
        }
      }
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return true;
  }

 private:
  struct Slot {
    uint32_t key = 0;
    int id = -1;
  };

  // The id of `key` in the open-addressed table, which stays at most a quarter full.
  int Intern(uint32_t key) {
    uint32_t s = key & mask_;
    for (; slots_[s].id >= 0; s = (s + 1) & mask_)
      if (slots_[s].key == key) return slots_[s].id;
    const int id = int(keys_.size());
    keys_.push_back(key);
    slots_[s] = {key, id};
    if (keys_.size() * 4 > slots_.size()) Rehash(slots_.size() * 2);
    return id;
  }

  void Rehash(std::size_t size) {
    mask_ = uint32_t(size - 1);
    slots_.assign(size, Slot{});
    for (std::size_t id = 0; id < keys_.size(); ++id) {
      const uint32_t k = keys_[id];
      uint32_t s = k & mask_;
      while (slots_[s].id >= 0) s = (s + 1) & mask_;
      slots_[s] = {k, int(id)};
    }
  }

  void FillBloom() {
    bloom_.fill(0);
    for (const uint32_t k : keys_) bloom_[k >> 21] |= 1u << (k >> 16 & 31) | 1u << (k >> 11 & 31);
  }

  // Two bits of one word a key: a second bit makes a key that is not listed pass four times less
  // often, for the same one look-up.
  bool InBloom(uint32_t k) const {
    const uint32_t w = bloom_[k >> 21];
    return (w >> (k >> 16 & 31) & w >> (k >> 11 & 31) & 1) != 0;
  }

  // Writes the keys and positions of row positions [0, n), every `step`-th, that pass the bloom filter.
  int RowCandidates(const uint32_t* row, int n, int step, uint32_t* keys, uint32_t* xs, Isa isa) const {
#ifdef ORVANE_VISION_X86
    if (isa == Isa::kAvx512)
      return step == 4   ? FourthRowCandidatesAvx512(row, n, keys, xs)
             : step == 2 ? EvenRowCandidatesAvx512(row, n, keys, xs)
                         : RowCandidatesAvx512(row, n, keys, xs);
#endif
    // The keys with AVX2; the bloom filter looked up one key at a time.
    const bool vector_keys = isa == Isa::kAvx2;
#ifdef ORVANE_VISION_X86
    if (vector_keys) RowKeysAvx2(row, n, keys);
#endif
    int found = 0;
    for (int x = 0; x < n; x += step) {
      const uint32_t k = vector_keys ? keys[x] : TileKey(row + x);
      if (InBloom(k)) {
        keys[found] = k;
        xs[found++] = uint32_t(x);
      }
    }
    return found;
  }


#ifdef ORVANE_VISION_X86
  // The keys of 16 positions `pos` (`live` of them in the row) from their four pixels each, their
  // bloom words gathered; the keys that pass and their positions go to keys and xs from `found` on.
  // Returns the new count.
  __attribute__((target("avx512f"), always_inline)) inline int PassBloomAvx512(
      const __m512i (&p)[4], __mmask16 live, __m512i pos, uint32_t* keys, uint32_t* xs, int found) const {
    const __m512i rgb = _mm512_set1_epi32(0xFFFFFF), one = _mm512_set1_epi32(1), bits = _mm512_set1_epi32(31);
    const uint32_t factors[4] = {0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu};  // as TileKey's
    __m512i h = _mm512_setzero_si512();
    for (int i = 0; i < 4; ++i)
      h = _mm512_xor_si512(h, _mm512_mullo_epi32(_mm512_and_si512(p[i], rgb), _mm512_set1_epi32(int(factors[i]))));
    h = _mm512_xor_si512(h, _mm512_srli_epi32(h, 15));
    const __m512i word =
        _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live, _mm512_srli_epi32(h, 21), bloom_.data(), 4);
    const __m512i bit = _mm512_and_si512(_mm512_srli_epi32(h, 16), bits);
    const __m512i bit2 = _mm512_and_si512(_mm512_srli_epi32(h, 11), bits);
    const __mmask16 pass = _mm512_mask_test_epi32_mask(
        live, _mm512_and_si512(_mm512_srlv_epi32(word, bit), _mm512_srlv_epi32(word, bit2)), one);
    if (pass) {  // rarely: the keys of the listed runs are few
      _mm512_storeu_si512(keys + found, _mm512_maskz_compress_epi32(pass, h));
      _mm512_storeu_si512(xs + found, _mm512_maskz_compress_epi32(pass, pos));
      found += __builtin_popcount(pass);
    }
    return found;
  }

  // Every position of the row, 16 at a time; positions past n read at most 3 pixels past the
  // row's last run start: still in the row.
  __attribute__((target("avx512f"))) int RowCandidatesAvx512(const uint32_t* row, int n, uint32_t* keys,
                                                             uint32_t* xs) const {
    __m512i pos = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    int found = 0;
    for (int x = 0; x < n; x += 16, pos = _mm512_add_epi32(pos, _mm512_set1_epi32(16))) {
      const __mmask16 live = Lanes(n - x);
      const __m512i p[4] = {_mm512_maskz_loadu_epi32(live, row + x), _mm512_maskz_loadu_epi32(live, row + x + 1),
                            _mm512_maskz_loadu_epi32(live, row + x + 2), _mm512_maskz_loadu_epi32(live, row + x + 3)};
      found = PassBloomAvx512(p, live, pos, keys, xs, found);
    }
    return found;
  }

  // The even positions: 32 pixels give 16 positions, their four pixels picked apart.
  __attribute__((target("avx512f"))) int EvenRowCandidatesAvx512(const uint32_t* row, int n, uint32_t* keys,
                                                                 uint32_t* xs) const {
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    const int width = n + Template::kTileWidth - 1;  // the row's pixels; none past them is read
    __m512i pos = even;
    int found = 0;
    for (int x = 0; x < n; x += 32, pos = _mm512_add_epi32(pos, _mm512_set1_epi32(32))) {
      const __m512i a0 = _mm512_maskz_loadu_epi32(Lanes(width - x), row + x);
      const __m512i a1 = _mm512_maskz_loadu_epi32(Lanes(width - x - 16), row + x + 16);
      const __m512i b0 = _mm512_maskz_loadu_epi32(Lanes(width - x - 2), row + x + 2);
      const __m512i b1 = _mm512_maskz_loadu_epi32(Lanes(width - x - 18), row + x + 18);
      const __m512i p[4] = {_mm512_permutex2var_epi32(a0, even, a1), _mm512_permutex2var_epi32(a0, odd, a1),
                            _mm512_permutex2var_epi32(b0, even, b1), _mm512_permutex2var_epi32(b0, odd, b1)};
      found = PassBloomAvx512(p, Lanes((n - x + 1) / 2), pos, keys, xs, found);
    }
    return found;
  }

  // Every fourth position: 64 pixels give 16 positions, whose runs do not overlap. Pixels i and
  // i + 1 of each run are picked from the first 32 pixels into the low lanes and from the next 32
  // into the high lanes, then the halves are put together.
  __attribute__((target("avx512f"))) int FourthRowCandidatesAvx512(const uint32_t* row, int n, uint32_t* keys,
                                                                   uint32_t* xs) const {
    // Lanes 0-7: pixel i of runs 0-7 of 32 pixels; lanes 8-15: pixel i + 1.
    const __m512i pick01 = _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29);
    const __m512i pick23 = _mm512_add_epi32(pick01, _mm512_set1_epi32(2));
    const int width = n + Template::kTileWidth - 1;  // the row's pixels; none past them is read
    const __m512i pos = _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60);
    int found = 0;
    for (int x = 0; x < n; x += 64) {
      const __m512i a0 = _mm512_maskz_loadu_epi32(Lanes(width - x), row + x);
      const __m512i a1 = _mm512_maskz_loadu_epi32(Lanes(width - x - 16), row + x + 16);
      const __m512i a2 = _mm512_maskz_loadu_epi32(Lanes(width - x - 32), row + x + 32);
      const __m512i a3 = _mm512_maskz_loadu_epi32(Lanes(width - x - 48), row + x + 48);
      const __m512i lo01 = _mm512_permutex2var_epi32(a0, pick01, a1), hi01 = _mm512_permutex2var_epi32(a2, pick01, a3);
      const __m512i lo23 = _mm512_permutex2var_epi32(a0, pick23, a1), hi23 = _mm512_permutex2var_epi32(a2, pick23, a3);
      // 128-bit quarters 0 and 1 of each (runs 0-7 of its 32 pixels) or 2 and 3.
      const __m512i p[4] = {_mm512_shuffle_i64x2(lo01, hi01, 0x44), _mm512_shuffle_i64x2(lo01, hi01, 0xEE),
                            _mm512_shuffle_i64x2(lo23, hi23, 0x44), _mm512_shuffle_i64x2(lo23, hi23, 0xEE)};
      found = PassBloomAvx512(p, Lanes((n - x + 3) / 4), _mm512_add_epi32(pos, _mm512_set1_epi32(x)), keys, xs,
                              found);
    }
    return found;
  }

  __attribute__((target("avx2"))) static void RowKeysAvx2(const uint32_t* row, int n,
                                                          uint32_t* out) {
    const __m256i rgb = _mm256_set1_epi32(0xFFFFFF);
    const __m256i k0 = _mm256_set1_epi32(int(0x9E3779B1u)), k1 = _mm256_set1_epi32(int(0x85EBCA77u)),
                  k2 = _mm256_set1_epi32(int(0xC2B2AE3Du)), k3 = _mm256_set1_epi32(int(0x27D4EB2Fu));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
      __m256i p0 = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x)), rgb);
      __m256i p1 = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x + 1)), rgb);
      __m256i p2 = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x + 2)), rgb);
      __m256i p3 = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x + 3)), rgb);
      __m256i h = _mm256_mullo_epi32(p0, k0);
      h = _mm256_xor_si256(h, _mm256_mullo_epi32(p1, k1));
      h = _mm256_xor_si256(h, _mm256_mullo_epi32(p2, k2));
      h = _mm256_xor_si256(h, _mm256_mullo_epi32(p3, k3));
      h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), h);
    }
    for (; x < n; ++x) out[x] = TileKey(row + x);
  }
#endif

  std::vector<uint32_t> keys_;
  std::vector<Slot> slots_;
  std::array<uint32_t, 2048> bloom_{};  // 64 Kibit, in L1; see InBloom
  uint32_t mask_ = 0;
  std::vector<int> tile_ids_;  // run ids of every added template, one after the other
  std::vector<uint32_t> count_, row_keys_, xs_, fill_;
  std::vector<std::pair<uint32_t, uint32_t>> hits_;
  std::vector<uint32_t> start_;
  std::vector<uint32_t> positions_;
  int width_ = 1;
};

}  // namespace

// Working memory of one search, kept between searches.
struct SearchTurn::Memory {
  RunIndex index;
  ClassMap classes;
  CountBound bound;
  FilterWork filter;
  std::vector<std::size_t> first_run;
  std::vector<char> indexed, use;
  std::vector<int> order;
  std::vector<uint32_t> candidates;
  InkMap ink;
  TemplateLists lists;
};

namespace {

// The sets of working memory, one per turn; no more turns than the machine has cores (at least 2).
// Turns go to the waiting searches in the order they came: with hundreds of threads searching, a
// turn freed to whoever grabs it first could keep one waiting for many seconds.
class TurnPool {
 public:
  TurnPool() : limit_(std::max(2u, std::thread::hardware_concurrency())) {}

  SearchTurn::Memory* Take() {
    std::unique_lock lock(mutex_);
    if (waiting_.empty()) {
      if (!free_.empty()) {
        SearchTurn::Memory* m = free_.back();
        free_.pop_back();
        return m;
      }
      if (made_ < limit_) {
        ++made_;
        return new SearchTurn::Memory;  // kept for good: the pool never gives memory back
      }
    }
    Waiter me;
    waiting_.push_back(&me);
    me.handed.wait(lock, [&] { return me.memory != nullptr; });
    return me.memory;
  }
  void Give(SearchTurn::Memory* m) {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      free_.push_back(m);
      return;
    }
    Waiter* first = waiting_.front();
    waiting_.pop_front();
    first->memory = m;
    first->handed.notify_one();  // under the lock: the waiter may not leave before it is told
  }

 private:
  struct Waiter {
    std::condition_variable handed;
    SearchTurn::Memory* memory = nullptr;
  };
  const unsigned limit_;
  std::mutex mutex_;
  unsigned made_ = 0;
  std::vector<SearchTurn::Memory*> free_;
  std::deque<Waiter*> waiting_;
};

TurnPool& Turns() {
  static TurnPool* pool = new TurnPool;  // never destroyed: searches may run at exit
  return *pool;
}

thread_local SearchTurn::Memory* t_turn = nullptr;  // the turn this thread holds

}  // namespace

SearchTurn::SearchTurn() : memory_(t_turn), outer_(t_turn == nullptr) {
  if (outer_) memory_ = t_turn = Turns().Take();
}

SearchTurn::~SearchTurn() {
  if (!outer_) return;
  t_turn = nullptr;
  Turns().Give(memory_);
}

InkMap& TurnInkMap(SearchTurn& turn) { return turn.memory().ink; }

TemplateLists& TurnTemplateLists(SearchTurn& turn) { return turn.memory().lists; }

namespace {

// SearchTemplates with each template's allowed differences given by `allowed`.
template <typename Allowed>
std::optional<Hit> Search(const engine::ImageView& region, const std::vector<const Template*>& templates,
                          Tolerance tol, Allowed allowed, int direction, Isa isa) {
  if (region.Empty()) return std::nullopt;
  isa = Resolve(isa);
  tol &= 0xFFFFFF;
  auto fits = [&](const Template* t) {
    return t && t->pixels() > 0 && t->width() <= region.width && t->height() <= region.height;
  };
  SearchTurn turn;
  SearchTurn::Memory& work = turn.memory();
  // Exact colours: index the runs of every template that has more runs than allowed differences.
  std::vector<char>& indexed = work.indexed;
  indexed.assign(templates.size(), 0);
  RunIndex& index = work.index;
  index.Reset();
  std::vector<std::size_t>& first_run = work.first_run;
  first_run.assign(templates.size(), 0);
  bool any_indexed = false;
  // Every fourth position, while each indexed template's first four cuts have runs enough; else
  // every second, or every one.
  int step = Template::kCuts;
  if (tol == 0) {
    for (std::size_t i = 0; i < templates.size(); ++i) {
      const Template* t = templates[i];
      const int m = fits(t) ? allowed(*t) : 0;
      if (fits(t) && t->tiles() > m) {
        indexed[i] = 1;
        any_indexed = true;
        while (step > 1 && t->tiles(step - 1) <= m) step /= 2;
      }
    }
    for (std::size_t i = 0; i < templates.size(); ++i)
      if (indexed[i]) first_run[i] = index.AddTemplate(*templates[i], step);
  }
  if (any_indexed) index.Scan(region, isa, step);
  work.classes.Reset(region, isa);
  bool bound_ready = false;
  const std::size_t places = std::size_t(region.width) * std::size_t(region.height);
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const Template* t = templates[i];
    if (!fits(t)) continue;
    const int m = allowed(*t);
    if (indexed[i]) {
      // Verifying a candidate costs about as much as filtering a group of 64 places.
      std::vector<uint32_t>& candidates = work.candidates;
      if (index.Candidates(*t, first_run[i], m, step, region.width, region.height, places / 16, work.order,
                           candidates)) {
        const int w = region.width;
        auto check = [&](uint32_t p) { return Verify(region, *t, int(p % w), int(p / w), tol, m); };
        if (direction == 3) {
          for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
            if (check(*it)) return Hit{int(i), {int(*it % w), int(*it / w)}};
        } else {
          for (uint32_t p : candidates)
            if (check(p)) return Hit{int(i), {int(p % w), int(p / w)}};
        }
        continue;
      }
    }
    // Regions past kMaxBoundPixels (larger than a 1920x1080 screen) go without the count bound: its
    // tables take about 18 bytes a pixel.
    CountBound* bound = places <= kMaxBoundPixels ? &work.bound : nullptr;
    if (bound && !bound_ready) {
      // The groups serve the templates the run index does not take.
      std::vector<char>& use = work.use;
      use.assign(templates.size(), 0);
      for (std::size_t j = 0; j < templates.size(); ++j) use[j] = fits(templates[j]) && !indexed[j];
      bound->Prepare(templates, use, tol);
      bound->SetRegion(region, isa);
      bound_ready = true;
    }
    if (auto place = FilterSearch(region, work.classes, work.filter, *t, bound,
                                  bound ? &bound->Parts(i) : nullptr, tol, m, direction, isa))
      return Hit{int(i), *place};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Hit> SearchTemplates(const engine::ImageView& region,
                                   const std::vector<const Template*>& templates, Tolerance tol,
                                   double similarity, int direction, Isa isa) {
  return Search(region, templates, tol, [similarity](const Template& t) { return AllowedMismatches(t.pixels(), similarity); },
                direction, isa);
}

// The fewest differing pixels of any place, found by halving: "is there a place with at most m?"
// is the search itself, exact and quick, and the answer only grows with m. The first place in scan
// order with that few is the search's answer for it.
BestPlace FindBestPlace(const engine::ImageView& region, const Template& t, Tolerance tol) {
  BestPlace best;
  const int n = t.pixels();
  if (n == 0 || t.width() > region.width || t.height() > region.height) return best;
  const std::vector<const Template*> list{&t};
  auto first_within = [&](int m) { return Search(region, list, tol, [m](const Template&) { return m; }, 0, Isa::kBest); };
  int lo = 0, hi = n;  // every place has at most n
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (first_within(mid)) hi = mid;
    else lo = mid + 1;
  }
  best = {first_within(lo)->place, n - lo};
  return best;
}

}  // namespace orvane::vision
