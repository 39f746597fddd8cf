// Windows clients under Wine, each in a Wine prefix of its own as the panel starts them: what one
// costs (prefix, start to its first painted window, memory), the capture of its window while the
// others cover it, and key delivery (keys sent against keys the clients recorded) over a 200-key run
// on three clients. Starts an Xvfb of its own; prints its figures.
//
//   wine_bench [CLIENTS] [--shared]     (3 clients by default; --shared: all in one prefix, as
//                                        a plain `wine` start would run them, for comparison)
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_xvfb.h"
#include "engine/x11/x11_backend.h"
#include "platform/processes.h"
#include "platform/wine_prefixes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Proportional memory (kB) of every process that runs with WINEPREFIX=prefix: the client, its
// wineserver and the prefix's services.
long PrefixMemoryKb(const fs::path& prefix, int& processes) {
  const std::string wanted = "WINEPREFIX=" + prefix.string();
  long total = 0;
  processes = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string env = ReadText(e.path() / "environ");
    bool ours = false;
    for (size_t at = 0; at < env.size();) {
      const size_t end = env.find('\0', at);
      if (env.compare(at, (end == std::string::npos ? env.size() : end) - at, wanted) == 0) ours = true;
      if (end == std::string::npos) break;
      at = end + 1;
    }
    if (!ours) continue;
    std::istringstream rollup(ReadText(e.path() / "smaps_rollup"));
    for (std::string line; std::getline(rollup, line);) {
      if (line.rfind("Pss:", 0) == 0) {
        total += std::atol(line.c_str() + 4);
        ++processes;
      }
    }
  }
  return total;
}

struct Client {
  fs::path prefix, record;
  int64_t pid = 0;
  uint64_t window = 0;
  double prefix_ms = 0, start_ms = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int count = 3;
  bool shared = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--shared")
      shared = true;
    else
      count = std::max(1, std::atoi(argv[i]));
  }
  const pid_t xvfb = orvane::bench::StartXvfb();
  if (xvfb <= 0) {
    std::fprintf(stderr, "wine_bench: cannot start Xvfb\n");
    return 1;
  }
  const fs::path dir = fs::temp_directory_path() / ("orvane-wine-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "pictures");
  // Client prefixes are made anew, from the prepared one, so their making is measured too.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(ORVANE_BENCH_WINE_PREFIXES, ec)) {
    if (e.path().filename().string().rfind("client-", 0) == 0 && !orvane::platform::WinePrefixInUse(e.path()))
      fs::remove_all(e.path(), ec);
  }
  if (std::system((std::string(ORVANE_SIMGEN) + " " + (dir / "pictures").string() + " > /dev/null").c_str()) != 0) {
    std::fprintf(stderr, "wine_bench: cannot generate the pictures\n");
    return 1;
  }
  std::ofstream(dir / "accounts.txt") << "alice=pw\n";

  std::vector<Client> clients(static_cast<size_t>(count));
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    Client& c = clients[size_t(i)];
    c.record = dir / ("record-" + std::to_string(i + 1) + ".txt");
    std::string why;
    const auto t0 = Clock::now();
    const auto prefix = shared && i > 0 ? std::optional<fs::path>(clients[0].prefix)
                                        : orvane::platform::ClientWinePrefix(ORVANE_WINE, ORVANE_BENCH_WINE_PREFIXES, &why);
    const auto t1 = Clock::now();
    if (!prefix) {
      std::fprintf(stderr, "wine_bench: %s\n", why.c_str());
      return 1;
    }
    c.prefix = *prefix;
    c.prefix_ms = Ms(t1 - t0);
    const auto pid = orvane::platform::StartProgram(
        ORVANE_WINE,
        {std::string(ORVANE_SIM_WIN32_DIR) + "/zhengtu.dat", "--screen", "game", "--templates",
         (dir / "pictures").string(), "--accounts", (dir / "accounts.txt").string(), "--record", c.record.string()},
        ORVANE_SIM_WIN32_DIR, {"WINEPREFIX=" + c.prefix.string()}, &why);
    if (!pid) {
      std::fprintf(stderr, "wine_bench: %s\n", why.c_str());
      return 1;
    }
    c.pid = *pid;
    // Until the window is painted: the client writes its "window" line then.
    while (Clock::now() - t1 < std::chrono::seconds(120)) {
      const std::string text = "\n" + ReadText(c.record);
      if (const size_t at = text.find("\nwindow "); at != std::string::npos) {
        c.window = std::strtoull(text.c_str() + at + 8, nullptr, 10);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    c.start_ms = Ms(Clock::now() - t1);
    if (!c.window) {
      std::fprintf(stderr, "wine_bench: client %d shows no window\n", i + 1);
      return 1;
    }
  }
  // Let every prefix's services come up before weighing them.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  std::printf("Per Wine client (%s, %d clients):\n", shared ? "all in one Wine prefix" : "a Wine prefix of its own",
              count);
  std::printf("  client  prefix made  start to first painted window  memory (PSS, its processes)\n");
  for (int i = 0; i < count; ++i) {
    int processes = 0;
    const long kb = PrefixMemoryKb(clients[size_t(i)].prefix, processes);
    std::printf("  %6d  %8.0f ms  %25.0f ms  %8.1f MB in %d processes\n", i + 1, clients[size_t(i)].prefix_ms,
                clients[size_t(i)].start_ms, kb / 1024.0, processes);
  }

  // Capture of the first client's whole client area while the later ones cover it.
  {
    auto backend = orvane::engine::BindX11Window(clients[0].window);
    orvane::engine::Image image;
    std::vector<double> times;
    for (int i = 0; backend && i < 50; ++i) {
      const auto t0 = Clock::now();
      if (!backend->Capture(0, 0, 1280, 800, image)) {
        ++failures;
        break;
      }
      times.push_back(Ms(Clock::now() - t0));
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
      std::printf("Capture of client 1's 1280x800 client area, covered: median %.2f ms, best %.2f ms (%zu captures)\n",
                  times[times.size() / 2], times.front(), times.size());
    } else {
      std::printf("Capture of client 1: failed\n");
      ++failures;
    }
  }

  // 200 keys to each client, interleaved, in the background: F1 … F8 in turn.
  constexpr int kKeys = 200;
  std::vector<std::unique_ptr<orvane::engine::Backend>> bound;
  for (const Client& c : clients) bound.push_back(orvane::engine::BindX11Window(c.window));
  const auto t0 = Clock::now();
  for (int k = 0; k < kKeys; ++k) {
    for (auto& b : bound) {
      if (b) b->KeyPress(0x70 + k % 8);
    }
  }
  const double send_ms = Ms(Clock::now() - t0);
  auto recorded = [&](const Client& c) {
    const std::string text = ReadText(c.record);
    int n = 0;
    for (size_t at = text.find("\nkey F"); at != std::string::npos; at = text.find("\nkey F", at + 1)) ++n;
    return n;
  };
  // Until every key is in, or nothing more comes for 5 s.
  std::vector<int> last(clients.size(), -1);
  for (auto quiet_since = Clock::now(); Clock::now() - quiet_since < std::chrono::seconds(5);) {
    bool all = true, changed = false;
    for (size_t i = 0; i < clients.size(); ++i) {
      const int n = recorded(clients[i]);
      changed |= n != last[i];
      last[i] = n;
      all &= n >= kKeys;
    }
    if (all) break;
    if (changed) quiet_since = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const double deliver_ms = Ms(Clock::now() - t0);
  std::printf("Keys: %d to each of %d clients, interleaved, sent in %.0f ms; recorded:", kKeys, count, send_ms);
  for (size_t i = 0; i < clients.size(); ++i) {
    std::printf(" %d", last[i]);
    failures += last[i] != kKeys;
  }
  std::printf(" (all in after %.0f ms)\n", deliver_ms);

  for (const Client& c : clients) orvane::platform::EndProcess(c.pid);
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  fs::remove_all(dir);
  return failures ? 1 : 0;
}
