// What a simulated client is started with and what it plays, shared by its X11 and Windows builds:
// each parses its own command line into ClientOptions and then loads the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "simclient/render.h"
#include "simclient/scenario.h"
#include "simclient/session.h"

namespace orvane::sim {

struct ClientOptions {
  std::string scenario, templates, accounts, record, screen;
  int x = -1, y = -1;  // the window's place; -1: cascaded
};

// The scenario, its pictures and the accounts a client plays.
struct ClientPlay {
  Scenario scenario;
  Artwork art;
  Accounts accounts;
};

// Fills the options' empty names with the defaults (scenarios/login.scn and the pictures beside the
// program, sim_accounts.txt in the working folder) and loads what they name. Nothing on the first
// problem, with why in `error`: an unreadable scenario, picture or account file, or a start screen
// the scenario lacks.
std::optional<ClientPlay> LoadClientPlay(ClientOptions& options, const std::filesystem::path& program_folder,
                                         std::string& error);

// The client's recorder: none without a record file; "{pid}" in its name becomes `pid`, which keeps
// the records of several clients apart.
Recorder OpenRecorder(const std::string& record, uint64_t pid);

}  // namespace orvane::sim
