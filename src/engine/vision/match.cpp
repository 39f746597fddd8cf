// The search keeps exactly to the definition in match.h; it only avoids visiting places that cannot
// match. Two filters do that, and every place that passes one is verified pixel by pixel:
//
// - Exact colours (tolerance 000000): a place with at most m differing pixels has, among any m + 1
//   disjoint runs of the template, one run that matches whole. The region is read once to find where
//   the runs of all templates of the list occur; each template then takes its m + 1 rarest runs, and
//   only the places those occurrences imply are verified.
// - Any tolerance: every pixel gets a coarse colour class (two top bits per channel). A template pixel
//   allows a set of classes; an image pixel outside it certainly differs. Counting those certain
//   differences for 64 places at once rules out almost every place after a few dozen pixels.
#include "engine/vision/match.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVANE_VISION_X86 1
// GCC 12's AVX-512 headers trip this warning on their own undefined-vector idiom.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace orvane::vision {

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
  tile_keys_.reserve(std::size_t(tiles()));
  for (int y = 0; y < image_.height; ++y)
    for (int t = 0; t < tiles_per_row(); ++t)
      tile_keys_.push_back(TileKey(&image_.pixels[std::size_t(y) * image_.width + t * kTileWidth]));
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

struct ClassMap {
  int stride = 0;  // region width + kGroup, so a group may read past the row end
  std::vector<uint8_t> cls;
  std::array<std::array<double, 4>, 3> share{};  // how often each bin occurs, per channel
};

void BuildClassMap(const engine::ImageView& img, ClassMap& cm) {
  cm.stride = img.width + kGroup;
  // Bytes past a row's end are read only for places that do not exist; they need no clearing.
  cm.cls.resize(std::size_t(cm.stride) * img.height + kGroup);
  std::array<std::array<uint32_t, 4>, 3> count{};
  for (int y = 0; y < img.height; ++y) {
    const uint32_t* row = img.Row(y);
    uint8_t* out = &cm.cls[std::size_t(y) * cm.stride];
    for (int x = 0; x < img.width; ++x) out[x] = ClassOf(row[x]);
    if (y % 4 == 0)  // a sample is enough for ordering pixels
      for (int x = 0; x < img.width; x += 3) {
        uint8_t c = out[x];
        ++count[0][c >> 4];
        ++count[1][(c >> 2) & 3];
        ++count[2][c & 3];
      }
  }
  for (int ch = 0; ch < 3; ++ch) {
    double total = count[ch][0] + count[ch][1] + count[ch][2] + count[ch][3];
    for (int b = 0; b < 4; ++b) cm.share[ch][b] = total > 0 ? count[ch][b] / total : 0.25;
  }
}

struct FilterPixel {
  uint64_t reject;  // classes that prove this pixel differs
  int32_t offset;   // in the class map, from the place
  int32_t pad;
};

// Pixels of `t` with their rejecting classes, the likeliest to differ first.
std::vector<FilterPixel> PrepareFilter(const Template& t, Tolerance tol, const ClassMap& cm) {
  const auto& sets = ClassSets();
  const int dr = (tol >> 16) & 0xFF, dg = (tol >> 8) & 0xFF, db = tol & 0xFF;
  std::array<std::array<double, 16>, 3> reach{};
  for (int ch = 0; ch < 3; ++ch)
    for (int s = 0; s < 16; ++s)
      for (int b = 0; b < 4; ++b)
        if (s >> b & 1) reach[ch][s] += cm.share[ch][b];
  constexpr int kBuckets = 32;
  std::vector<FilterPixel> px(std::size_t(t.pixels()));
  std::vector<uint8_t> bucket(px.size());
  std::array<int, kBuckets + 1> start{};
  for (int y = 0, i = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x, ++i) {
      uint32_t p = t.image().At(x, y);
      int rs = BinSet(int(p >> 16 & 0xFF), dr), gs = BinSet(int(p >> 8 & 0xFF), dg),
          bs = BinSet(int(p & 0xFF), db);
      double pass = reach[0][rs] * reach[1][gs] * reach[2][bs];
      int b = std::min(kBuckets - 1, int(pass * kBuckets));
      bucket[i] = uint8_t(b);
      ++start[b + 1];
      px[i] = {~sets[std::size_t(rs | gs << 4 | bs << 8)], int32_t(y * cm.stride + x), 0};
    }
  for (int b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
  std::vector<FilterPixel> ordered(px.size());
  for (std::size_t i = 0; i < px.size(); ++i) ordered[std::size_t(start[bucket[i]]++)] = px[i];
  return ordered;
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

std::optional<Place> FilterSearch(const engine::ImageView& img, const ClassMap& cm,
                                  const Template& t, Tolerance tol, int m, int direction,
                                  Isa isa) {
  std::vector<FilterPixel> px = PrepareFilter(t, tol, cm);
  FilterKernel kernel = FilterPortable;
  std::vector<uint8_t> tables;
#ifdef ORVANE_VISION_X86
  if (isa == Isa::kAvx512) kernel = FilterAvx512;
  if (isa == Isa::kAvx2) {
    kernel = FilterAvx2;
    tables.resize(px.size() * 64);
    for (std::size_t i = 0; i < px.size(); ++i)
      for (int c = 0; c < 64; ++c) tables[i * 64 + std::size_t(c)] = uint8_t(px[i].reject >> c & 1);
  }
#endif
  const int places_w = img.width - t.width() + 1, places_h = img.height - t.height() + 1;
  const int groups = (places_w + kGroup - 1) / kGroup;
  const bool reverse = direction == 3;
  for (int r = 0; r < places_h; ++r) {
    const int py = reverse ? places_h - 1 - r : r;
    for (int gi = 0; gi < groups; ++gi) {
      const int g = reverse ? groups - 1 - gi : gi;
      const int x0 = g * kGroup;
      const int lanes = std::min(kGroup, places_w - x0);
      const uint64_t valid = lanes == 64 ? ~uint64_t(0) : (uint64_t(1) << lanes) - 1;
      uint64_t survivors = kernel(&cm.cls[std::size_t(py) * cm.stride + x0], px.data(),
                                  int(px.size()), m, valid, tables.data());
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
    keys_.clear();
    ids_.clear();
    tile_ids_.clear();
  }

  // Adds the runs of `t`; returns where its run ids start, for Candidates.
  std::size_t AddTemplate(const Template& t) {
    const std::size_t first = tile_ids_.size();
    for (int i = 0; i < t.tiles(); ++i) tile_ids_.push_back(Intern(t.tile_key(i)));
    return first;
  }

  void Scan(const engine::ImageView& img, Isa isa) {
    std::vector<uint32_t>& count = count_;
    count.assign(keys_.size(), 0);
    auto& hits = hits_;  // key id, position
    hits.clear();
    std::vector<uint32_t>& row_keys = row_keys_;
    row_keys.resize(std::size_t(std::max(0, img.width)));
    const int n = img.width - Template::kTileWidth + 1;
    width_ = img.width;
    Rehash();
    std::vector<uint32_t>& xs = xs_;
    xs.resize(row_keys.size());
    for (int y = 0; y < img.height && n > 0; ++y) {
      // Positions whose key passes the bloom filter, with their keys.
      const int found = RowCandidates(img.Row(y), n, row_keys.data(), xs.data(), isa);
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

  // Places where `t` may match with at most m differing pixels, in scan order; empty optional when
  // the runs are too common for the index to be worth it.
  std::optional<std::vector<uint32_t>> Candidates(const Template& t, std::size_t first, int m,
                                                  int img_w, int img_h, std::size_t budget) const {
    const int* ids = &tile_ids_[first];
    std::vector<int> order(std::size_t(t.tiles()));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    auto occurrences = [&](int tile) {
      int id = ids[std::size_t(tile)];
      return start_[std::size_t(id) + 1] - start_[std::size_t(id)];
    };
    const std::size_t take = std::size_t(m) + 1;
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(take), order.end(),
                      [&](int a, int b) { return occurrences(a) < occurrences(b); });
    std::size_t total = 0;
    for (std::size_t i = 0; i < take; ++i) total += occurrences(order[i]);
    if (total > budget) return std::nullopt;
    std::vector<uint32_t> places;
    places.reserve(total);
    const int places_w = img_w - t.width() + 1, places_h = img_h - t.height() + 1;
    for (std::size_t i = 0; i < take; ++i) {
      const int tile = order[i];
      const int tx = (tile % t.tiles_per_row()) * Template::kTileWidth;
      const int ty = tile / t.tiles_per_row();
      const int id = ids[std::size_t(tile)];
      for (uint32_t j = start_[std::size_t(id)]; j < start_[std::size_t(id) + 1]; ++j) {
        const int x = int(positions_[j] % uint32_t(width_)) - tx;
        const int y = int(positions_[j] / uint32_t(width_)) - ty;
        if (x >= 0 && y >= 0 && x < places_w && y < places_h)
          places.push_back(uint32_t(y) * uint32_t(img_w) + uint32_t(x));
      }
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
  }

 private:
  struct Slot {
    uint32_t key = 0;
    int id = -1;
  };

  int Intern(uint32_t key) {
    auto [it, fresh] = ids_.try_emplace(key, int(keys_.size()));
    if (fresh) keys_.push_back(key);
    return it->second;
  }

  void Rehash() {
    std::size_t size = 1024;
    while (size < keys_.size() * 4) size *= 2;
    mask_ = uint32_t(size - 1);
    slots_.assign(size, Slot{});
    bloom_.fill(0);
    for (std::size_t id = 0; id < keys_.size(); ++id) {
      const uint32_t k = keys_[id];
      bloom_[k >> 21] |= 1u << (k >> 16 & 31);
      uint32_t s = k & mask_;
      while (slots_[s].id >= 0) s = (s + 1) & mask_;
      slots_[s] = {k, int(id)};
    }
  }

  bool InBloom(uint32_t k) const { return bloom_[k >> 21] >> (k >> 16 & 31) & 1; }

  // Writes the keys and positions of row positions [0, n) that pass the bloom filter.
  int RowCandidates(const uint32_t* row, int n, uint32_t* keys, uint32_t* xs, Isa isa) const {
#ifdef ORVANE_VISION_X86
    if (isa == Isa::kAvx512) return RowCandidatesAvx512(row, n, keys, xs);
    if (isa == Isa::kAvx2) RowKeysAvx2(row, n, keys);
#endif
    int found = 0;
    for (int x = 0; x < n; ++x) {
      const uint32_t k = isa == Isa::kAvx2 ? keys[x] : TileKey(row + x);
      if (InBloom(k)) {
        keys[found] = k;
        xs[found++] = uint32_t(x);
      }
    }
    return found;
  }

#ifdef ORVANE_VISION_X86
  __attribute__((target("avx512f"))) int RowCandidatesAvx512(const uint32_t* row, int n,
                                                              uint32_t* keys, uint32_t* xs) const {
    const __m512i rgb = _mm512_set1_epi32(0xFFFFFF);
    const __m512i k0 = _mm512_set1_epi32(int(0x9E3779B1u)), k1 = _mm512_set1_epi32(int(0x85EBCA77u)),
                  k2 = _mm512_set1_epi32(int(0xC2B2AE3Du)), k3 = _mm512_set1_epi32(int(0x27D4EB2Fu));
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i one = _mm512_set1_epi32(1), low5 = _mm512_set1_epi32(31);
    int found = 0;
    for (int x = 0; x < n; x += 16) {
      const __mmask16 live = n - x >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - x)) - 1);
      __m512i p0 = _mm512_and_si512(_mm512_maskz_loadu_epi32(live, row + x), rgb);
      __m512i p1 = _mm512_and_si512(_mm512_maskz_loadu_epi32(live, row + x + 1), rgb);
      __m512i p2 = _mm512_and_si512(_mm512_maskz_loadu_epi32(live, row + x + 2), rgb);
      __m512i p3 = _mm512_and_si512(_mm512_maskz_loadu_epi32(live, row + x + 3), rgb);
      __m512i h = _mm512_mullo_epi32(p0, k0);
      h = _mm512_xor_si512(h, _mm512_mullo_epi32(p1, k1));
      h = _mm512_xor_si512(h, _mm512_mullo_epi32(p2, k2));
      h = _mm512_xor_si512(h, _mm512_mullo_epi32(p3, k3));
      h = _mm512_xor_si512(h, _mm512_srli_epi32(h, 15));
      __m512i words = _mm512_i32gather_epi32(_mm512_srli_epi32(h, 21), bloom_.data(), 4);
      __m512i bits = _mm512_srlv_epi32(words, _mm512_and_si512(_mm512_srli_epi32(h, 16), low5));
      __mmask16 pass = _mm512_mask_test_epi32_mask(live, bits, one);
      if (pass) {
        _mm512_mask_compressstoreu_epi32(keys + found, pass, h);
        _mm512_mask_compressstoreu_epi32(xs + found, pass,
                                         _mm512_add_epi32(lanes, _mm512_set1_epi32(x)));
        found += __builtin_popcount(pass);
      }
    }
    return found;
  }
#endif

#ifdef ORVANE_VISION_X86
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
  std::unordered_map<uint32_t, int> ids_;
  std::vector<Slot> slots_;
  std::array<uint32_t, 2048> bloom_{};  // 64 Kibit, in L1
  uint32_t mask_ = 0;
  std::vector<int> tile_ids_;  // run ids of every added template, one after the other
  std::vector<uint32_t> count_, row_keys_, xs_, fill_;
  std::vector<std::pair<uint32_t, uint32_t>> hits_;
  std::vector<uint32_t> start_;
  std::vector<uint32_t> positions_;
  int width_ = 1;
};

// Working memory of one search, kept between searches (a few, however many threads search).
struct Scratch {
  RunIndex index;
  ClassMap classes;
  std::vector<std::size_t> first_run;
};

class ScratchPool {
 public:
  std::unique_ptr<Scratch> Take() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) return std::make_unique<Scratch>();
    auto s = std::move(free_.back());
    free_.pop_back();
    return s;
  }
  void Give(std::unique_ptr<Scratch> s) {
    std::lock_guard lock(mutex_);
    if (free_.size() < 4) free_.push_back(std::move(s));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Scratch>> free_;
};

ScratchPool& Pool() {
  static ScratchPool* pool = new ScratchPool;  // never destroyed: searches may run at exit
  return *pool;
}

struct ScratchLease {
  std::unique_ptr<Scratch> s = Pool().Take();
  ~ScratchLease() { Pool().Give(std::move(s)); }
};

}  // namespace

std::optional<Hit> SearchTemplates(const engine::ImageView& region,
                                   const std::vector<const Template*>& templates, Tolerance tol,
                                   double similarity, int direction, Isa isa) {
  if (region.Empty()) return std::nullopt;
  isa = Resolve(isa);
  tol &= 0xFFFFFF;
  auto fits = [&](const Template* t) {
    return t && t->pixels() > 0 && t->width() <= region.width && t->height() <= region.height;
  };
  // Exact colours: index the runs of every template that has more runs than allowed differences.
  std::vector<char> indexed(templates.size(), 0);
  ScratchLease lease;
  RunIndex& index = lease.s->index;
  index.Reset();
  std::vector<std::size_t>& first_run = lease.s->first_run;
  first_run.assign(templates.size(), 0);
  bool any_indexed = false;
  if (tol == 0) {
    for (std::size_t i = 0; i < templates.size(); ++i) {
      const Template* t = templates[i];
      if (fits(t) && t->tiles() > AllowedMismatches(t->pixels(), similarity)) {
        indexed[i] = 1;
        first_run[i] = index.AddTemplate(*t);
        any_indexed = true;
      }
    }
  }
  if (any_indexed) index.Scan(region, isa);
  bool classes_built = false;
  const std::size_t places = std::size_t(region.width) * std::size_t(region.height);
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const Template* t = templates[i];
    if (!fits(t)) continue;
    const int m = AllowedMismatches(t->pixels(), similarity);
    if (indexed[i]) {
      // Verifying a candidate costs about as much as filtering a group of 64 places.
      auto candidates = index.Candidates(*t, first_run[i], m, region.width, region.height,
                                         places / 16);
      if (candidates) {
        const int w = region.width;
        auto check = [&](uint32_t p) { return Verify(region, *t, int(p % w), int(p / w), tol, m); };
        if (direction == 3) {
          for (auto it = candidates->rbegin(); it != candidates->rend(); ++it)
            if (check(*it)) return Hit{int(i), {int(*it % w), int(*it / w)}};
        } else {
          for (uint32_t p : *candidates)
            if (check(p)) return Hit{int(i), {int(p % w), int(p / w)}};
        }
        continue;
      }
    }
    if (!classes_built) BuildClassMap(region, lease.s->classes);
    classes_built = true;
    if (auto place = FilterSearch(region, lease.s->classes, *t, tol, m, direction, isa))
      return Hit{int(i), *place};
  }
  return std::nullopt;
}

}  // namespace orvane::vision
