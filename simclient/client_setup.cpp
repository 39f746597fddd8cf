#include "simclient/client_setup.h"

#include <utility>

#include "platform/utf8_path.h"

namespace orvane::sim {

std::optional<ClientPlay> LoadClientPlay(ClientOptions& o, const std::filesystem::path& folder, std::string& error) {
  if (o.scenario.empty()) o.scenario = (folder / "scenarios" / "login.scn").string();
  if (o.templates.empty()) o.templates = folder.string();
  if (o.accounts.empty()) o.accounts = "sim_accounts.txt";
  // Names from our UTF-8 text (a path std::filesystem would read byte by byte on Windows).
  auto scenario = Scenario::Load(platform::Utf8Path(o.scenario), error);
  if (!scenario) return std::nullopt;
  auto art = Artwork::Load(*scenario, o.templates, error);
  if (!art) return std::nullopt;
  auto accounts = LoadAccounts(platform::Utf8Path(o.accounts), error);
  if (!accounts) return std::nullopt;
  if (!o.screen.empty() && !scenario->Find(o.screen)) {
    error = "no screen \"" + o.screen + "\" in " + o.scenario;
    return std::nullopt;
  }
  return ClientPlay{std::move(*scenario), std::move(*art), std::move(*accounts)};
}

Recorder OpenRecorder(const std::string& record, uint64_t pid) {
  if (record.empty()) return Recorder();
  std::string path = record;
  if (const auto at = path.find("{pid}"); at != std::string::npos) path.replace(at, 5, std::to_string(pid));
  return Recorder(platform::Utf8Path(path));
}

}  // namespace orvane::sim
