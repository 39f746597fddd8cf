// Every program's command line, on CLI11, with one look and one set of rules:
//
//   --help/-h    usage and options on standard output, exit 0 (needs no display, touches nothing)
//   --version    "<program> <version>" on standard output, exit 0
//   a mistake    "<program>: <what is wrong>" and the usage line on standard error, exit 2
//
// A mistake is an unknown option, a missing or extra argument, a value that does not convert or
// check, and a file or folder name that starts with '-' (see PathName).
//
//   orvane::CommandLine cli("orvane-simgen", "orvane-simgen FOLDER", "Writes ...");
//   cli->add_option("FOLDER", folder, "...")->required()->check(orvane::PathName);
//   if (const auto code = cli.Parse(argc, argv)) return *code;
#pragma once

// X11 headers define Success (and the like) as macros; CLI11 uses those names.
#pragma push_macro("Success")
#undef Success
#include <CLI/CLI.hpp>
#pragma pop_macro("Success")
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef ORVANE_VERSION
#error "ORVANE_VERSION comes from the build (link orvane_command_line)"
#endif

namespace orvane {

inline constexpr const char* kVersion = ORVANE_VERSION;

namespace command_line_detail {

// Width in terminal columns: UTF-8 continuation bytes take none, and characters of three or four
// bytes (Chinese, in our texts) take two.
inline size_t Width(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) == 0x80 ? 0 : c >= 0xE0 ? 2 : 1;
  return n;
}

// Words of `text` in lines of at most `width` characters; a newline in the text starts a new line.
inline std::vector<std::string> Wrap(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::istringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    std::istringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
      if (!line.empty() && Width(line) + 1 + Width(word) > width) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    lines.push_back(line);
  }
  return lines;
}

inline std::string Join(const std::vector<std::string>& lines, const std::string& between) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? between : "") + lines[i];
  return out;
}

constexpr size_t kColumn = 30;  // where option descriptions start
constexpr size_t kWidth = 100;  // the widest line of the help

// The help: the usage line first, then what the program does, then its arguments and options with
// their value names (option_text) and descriptions wrapped.
class HelpFormatter : public CLI::Formatter {
 public:
  explicit HelpFormatter(std::string synopsis) : synopsis_(std::move(synopsis)) {
    column_width(kColumn);
    label("Positionals", "Arguments");
  }

  std::string make_usage(const CLI::App*, std::string) const override { return "usage: " + synopsis_ + "\n"; }

  std::string make_description(const CLI::App* app) const override {
    const std::string text = app->get_description();
    return text.empty() ? "" : "\n" + Join(Wrap(text, kWidth), "\n") + "\n";
  }

  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
    std::string footer = app->get_footer();
    if (!footer.empty()) footer = "\n" + Join(Wrap(footer, kWidth), "\n") + "\n";
    return make_usage(app, name) + make_description(app) + make_positionals(app) + make_groups(app, mode) +
           footer;
  }

  // Flags that take an optional "=VALUE" carry their default in the name ("--autologin{300}").
  std::string make_option_name(const CLI::Option* opt, bool is_positional) const override {
    std::string name = CLI::Formatter::make_option_name(opt, is_positional);
    for (auto open = name.find('{'); open != std::string::npos; open = name.find('{')) {
      name.erase(open, name.find('}', open) - open + 1);
    }
    return name;
  }

  // A value's name as option_text gives it: " DIR", or "[=SECONDS]" right after the name.
  std::string make_option_opts(const CLI::Option* opt) const override {
    const std::string& text = opt->get_option_text();
    if (opt->get_positional() || text.empty()) return "";
    return (text[0] == '[' || text[0] == '=' ? "" : " ") + text;
  }

  // Wrapped to the help's width. An option that reads a variable (envname) names it in its own words.
  std::string make_option_desc(const CLI::Option* opt) const override {
    return Join(Wrap(opt->get_description(), kWidth - kColumn), "\n");
  }

 private:
  std::string synopsis_;
};

}  // namespace command_line_detail

// A file or folder name: a word that starts with '-' is an option someone mistyped (or "-5"), never
// a name; one that does can be given as ./-name.
inline const CLI::Validator PathName(
    [](std::string& value) -> std::string {
      if (!value.empty() && value[0] == '-') {
        return "\"" + value + "\" is taken for an option, not a name (write ./" + value + " for such a name)";
      }
      return "";
    },
    "", "PathName");

class CommandLine {
 public:
  // `program` is the name errors start with; `synopsis` the usage line after "usage: ".
  CommandLine(std::string program, std::string synopsis, std::string description)
      : program_(std::move(program)), synopsis_(std::move(synopsis)), app_(std::move(description), program_) {
    app_.formatter(std::make_shared<command_line_detail::HelpFormatter>(synopsis_));
    app_.set_help_flag("-h,--help", "print this help and exit");
    app_.set_version_flag("--version", program_ + " " + kVersion, "print the version and exit");
    // Unknown options and extra arguments are collected and reported here, ahead of missing ones.
    app_.allow_extras(true);
  }

  CLI::App* operator->() { return &app_; }

  // Parses the arguments. Empty when the program goes on; otherwise the code it ends with at once,
  // having printed what --help or --version asked for (0) or what is wrong (2).
  std::optional<int> Parse(int argc, const char* const* argv) {
    std::optional<int> code;
    try {
      app_.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
      std::fputs(app_.help().c_str(), stdout);
      return 0;
    } catch (const CLI::CallForVersion& version) {
      std::printf("%s\n", version.what());
      return 0;
    } catch (const CLI::ArgumentMismatch& e) {
      code = Mistake(Stray().value_or(NeedsValue(e.what())));
    } catch (const CLI::ParseError& e) {
      code = Mistake(Stray().value_or(e.what()));
    }
    if (!code) {
      if (const auto stray = Stray()) code = Mistake(*stray);
    }
    return code;
  }

  // A mistake found after parsing (values that depend on each other): one line saying what is
  // wrong and the usage line on standard error; returns the exit code 2.
  int Mistake(const std::string& line) const {
    std::fprintf(stderr, "%s: %s\nusage: %s  (%s --help for more)\n", program_.c_str(), line.c_str(),
                 synopsis_.c_str(), program_.c_str());
    return 2;
  }

 private:
  // The first argument nothing took, as a mistake: an unknown option or one argument too many.
  std::optional<std::string> Stray() const {
    for (const std::string& arg : app_.remaining()) {
      if (arg == "--") continue;
      if (arg.size() > 1 && arg[0] == '-') return "unknown option " + arg.substr(0, arg.find('='));
      return "unexpected argument \"" + arg + "\"";
    }
    return std::nullopt;
  }

  // CLI11 says "--name: 1 required TEXT missing".
  static std::string NeedsValue(const std::string& what) {
    const auto colon = what.find(": ");
    if (colon != std::string::npos && what.size() > 8 && what.compare(what.size() - 8, 8, " missing") == 0) {
      return "option " + what.substr(0, colon) + " needs a value";
    }
    return what;
  }

  std::string program_;
  std::string synopsis_;
  CLI::App app_;
};

}  // namespace orvane
