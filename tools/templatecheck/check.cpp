#include "templatecheck/check.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/vision/bmp.h"
#include "engine/vision/dictionary.h"
#include "engine/vision/names.h"

namespace orvane::tools {
namespace {

std::string PictureProblem(const std::string& folder, const std::string& path) {
  const std::string file = vision::ResolveName(folder, path);
  if (file.empty()) return "missing";
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) return "cannot be read";
  const std::string data = bytes.str();
  std::string reason;
  if (!vision::DecodeBmp(reinterpret_cast<const uint8_t*>(data.data()), data.size(), reason)) return reason;
  return {};
}

}  // namespace

std::vector<MissingName> CheckTemplateFolder(const std::string& folder,
                                             const std::vector<CatalogName>& names) {
  std::vector<MissingName> missing;
  std::shared_ptr<const vision::Dictionary> dictionary;
  std::string dictionary_problem = "no \"zk.txt\"";
  if (const std::string file = vision::ResolveName(folder, "zk.txt"); !file.empty()) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    dictionary = vision::Dictionary::Parse(text.str(), file);
    if (!dictionary) dictionary_problem = "\"zk.txt\" is not a dictionary";
  }
  std::vector<MissingName> words;
  for (const CatalogName& n : names) {
    if (n.word) {
      if (!dictionary)
        words.push_back({n.family, n.name, dictionary_problem, true});
      else if (dictionary->Forms(n.name).empty())
        words.push_back({n.family, n.name, "missing", true});
      continue;
    }
    if (std::string problem = PictureProblem(folder, n.path); !problem.empty()) {
      missing.push_back({n.family, n.path, problem, false});
    }
  }
  missing.insert(missing.end(), words.begin(), words.end());
  return missing;
}

std::string FormatReport(const std::vector<MissingName>& missing, size_t checked) {
  std::map<std::string, std::vector<const MissingName*>> pictures;
  std::vector<std::string> family_order;
  std::vector<const MissingName*> words;
  for (const MissingName& m : missing) {
    if (m.word) {
      words.push_back(&m);
      continue;
    }
    if (!pictures.count(m.family)) family_order.push_back(m.family);
    pictures[m.family].push_back(&m);
  }
  std::ostringstream out;
  for (const std::string& family : family_order) {
    out << family << ": " << pictures[family].size() << " picture(s) missing\n";
    for (const MissingName* m : pictures[family]) {
      out << "  " << m->name << (m->reason == "missing" ? "" : " (" + m->reason + ")") << "\n";
    }
  }
  if (!words.empty()) {
    out << "zk.txt: " << words.size() << " word(s) missing\n";
    for (const MissingName* m : words) {
      out << "  " << m->name << " (" << m->family << (m->reason == "missing" ? "" : ", " + m->reason)
          << ")\n";
    }
  }
  out << (missing.empty() ? "all " : "") << checked - missing.size() << " of " << checked
      << " names present\n";
  return out.str();
}

}  // namespace orvane::tools
