#include "templatecheck/sheet.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "common/picture.h"
#include "engine/vision/bmp.h"
#include "engine/vision/names.h"

namespace orvane::tools {
namespace {

// The screen the default desktop places are laid out for (the taskbar at its foot).
constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += digits[v >> s & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
    out += digits[v >> 18 & 63];
    out += digits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// The picture's thumbnail as an <img>, or why the folder cannot serve it.
std::string Picture(const std::string& folder, const std::string& path, bool& present) {
  present = false;
  const std::string file = vision::ResolveName(folder, path);
  if (file.empty()) return "<span class=missing>missing</span>";
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  std::string reason;
  auto image = vision::DecodeBmp(reinterpret_cast<const uint8_t*>(data.data()), data.size(), reason);
  if (!image) return "<span class=missing>refused: " + Escape(reason) + "</span>";
  present = true;
  return "<img alt=\"\" src=\"data:image/png;base64," + Base64(EncodePng(image->View())) + "\"><br>" +
         std::to_string(image->width) + "×" + std::to_string(image->height);
}

// A region drawn on the frame it is searched in: the game window's client area, or the screen.
std::string Frame(int x1, int y1, int x2, int y2, bool desktop) {
  const int width = desktop ? kScreenWidth : 1280, height = desktop ? kScreenHeight : 800;
  std::ostringstream out;
  out << "<svg viewBox=\"0 0 " << width << " " << height << "\" width=160 height=" << 160 * height / width
      << "><rect width=" << width << " height=" << height << " class=frame /><rect class=region x=" << x1
      << " y=" << y1 << " width=" << x2 - x1 + 1 << " height=" << y2 - y1 + 1 << " /></svg>";
  return out.str();
}

std::string Numbers(int x1, int y1, int x2, int y2) {
  return std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," + std::to_string(y2);
}

std::string Similarity(double similarity) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", similarity);
  return text;
}

std::string Use(const CatalogSearch& use) {
  const SearchSpec& s = use.search;
  const std::string numbers = Numbers(s.x1, s.y1, s.x2, s.y2);
  std::ostringstream out;
  out << "<li data-region=\"" << numbers << "\">" << Frame(s.x1, s.y1, s.x2, s.y2, s.desktop) << " <b>"
      << Escape(s.step) << "</b><br>" << (s.desktop ? "screen region " : "region ") << numbers << ", delta "
      << Escape(s.delta) << ", similarity " << Similarity(s.similarity) << ", direction " << s.direction << "</li>";
  return out.str();
}

std::string Use(const CatalogTextSearch& use) {
  const TextSearchSpec& s = use.search;
  const std::string numbers = Numbers(s.x1, s.y1, s.x2, s.y2);
  std::ostringstream out;
  out << "<li data-region=\"" << numbers << "\">" << Frame(s.x1, s.y1, s.x2, s.y2, false) << " <b>"
      << Escape(s.step) << "</b><br>region " << numbers << ", colours " << Escape(s.colours) << ", similarity "
      << Similarity(s.similarity) << "</li>";
  return out.str();
}

template <class Search>
std::string Uses(const std::vector<Search>& uses) {
  if (uses.empty()) return "<span class=unknown>no recorded search uses it</span>";
  std::string out = "<ul>";
  for (const Search& use : uses) out += Use(use);
  return out + "</ul>";
}

}  // namespace

std::string TemplateSheet(const SheetInput& in) {
  std::vector<std::string> families;
  std::map<std::string, std::vector<const CatalogName*>> by_family;
  std::vector<const CatalogName*> words;
  for (const CatalogName& n : in.names) {
    if (n.word) {
      words.push_back(&n);
      continue;
    }
    if (!by_family.count(n.family)) families.push_back(n.family);
    by_family[n.family].push_back(&n);
  }
  std::ostringstream body;
  int present_count = 0, picture_count = 0;
  for (const std::string& family : families) {
    body << "<h2 id=\"" << Escape(family) << "\">" << Escape(family) << "</h2>\n<table>\n"
         << "<tr><th>picture</th><th>in the folder</th><th>searched</th></tr>\n";
    for (const CatalogName* n : by_family[family]) {
      bool present = false;
      const std::string picture = Picture(in.folder, n->path, present);
      ++picture_count;
      present_count += present;
      body << "<tr data-name=\"" << Escape(n->path) << "\"><td>" << Escape(n->name) << "</td><td>" << picture
           << "</td><td>" << Uses(SearchesUsing(in.searches, n->path)) << "</td></tr>\n";
    }
    body << "</table>\n";
  }
  if (!words.empty()) {
    body << "<h2 id=words>zk.txt words</h2>\n<table>\n<tr><th>word</th><th>in zk.txt</th><th>searched</th></tr>\n";
    for (const CatalogName* w : words) {
      std::string shown = "yes";
      for (const MissingName& m : in.missing)
        if (m.word && m.name == w->name) shown = "<span class=missing>" + Escape(m.reason) + "</span>";
      body << "<tr data-word=\"" << Escape(w->name) << "\"><td>" << Escape(w->name) << " (" << Escape(w->family)
           << ")</td><td>" << shown << "</td><td>" << Uses(TextSearchesUsing(in.text_searches, w->name))
           << "</td></tr>\n";
    }
    body << "</table>\n";
  }
  std::ostringstream page;
  page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Templates for " << Escape(in.folder)
       << "</title>\n<style>body{font-family:sans-serif}table{border-collapse:collapse}"
          "td,th{border:1px solid #ccc;padding:4px;vertical-align:top}img{image-rendering:pixelated;"
          "max-width:240px}ul{margin:0;padding-left:1em}li{list-style:none;margin-bottom:6px}"
          ".frame{fill:#eee;stroke:#888;stroke-width:8}.region{fill:rgba(220,40,40,.35);stroke:#c00;"
          "stroke-width:6}.missing{color:#c00;font-weight:bold}.unknown{color:#888}</style></head><body>\n"
       << "<h1>Templates for " << Escape(in.folder) << "</h1>\n<p>" << present_count << " of " << picture_count
       << " pictures present. Regions are drawn on a 1280×800 client area; the login's desktop searches on a "
       << kScreenWidth << "×" << kScreenHeight << " screen, in the regions of " << Escape(in.places) << ".</p>\n"
       << body.str() << "</body></html>\n";
  return page.str();
}

}  // namespace orvane::tools
