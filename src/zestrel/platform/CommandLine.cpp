/*
 * Splits argv into the program path, switches and plain arguments, and keeps one process-wide copy
 * behind a mutex.
 */
#include "platform/CommandLine.h"

#include <memory>
#include <mutex>

namespace {
std::mutex g_mutex;
std::unique_ptr<CommandLine> g_current;
}  // namespace

CommandLine::CommandLine(int argc, const char* const* argv) {
  if (argc > 0 && argv && argv[0]) program_ = argv[0];
  bool switches_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    // The first "--" ends the switches; everything after it, including "-x", becomes a plain
    // argument.
    if (!switches_done && arg == "--") {
      switches_done = true;
      continue;
    }
    size_t dashes = 0;
    if (!switches_done) {
      if (arg.rfind("--", 0) == 0) dashes = 2;
      else if (arg.size() > 1 && arg[0] == '-') dashes = 1;
    }
    if (dashes == 0) {
      args_.push_back(arg);
      continue;
    }
    std::string body = arg.substr(dashes);
    size_t eq = body.find('=');
    // A repeated switch keeps its last value. "--out=a=b" splits at the first '=', giving "out"
    // the value "a=b".
    if (eq == std::string::npos) switches_[body] = std::string();
    else switches_[body.substr(0, eq)] = body.substr(eq + 1);
  }
}

void CommandLine::Init(int argc, const char* const* argv) {
  std::lock_guard<std::mutex> guard(g_mutex);
  // Pointers returned earlier by ForCurrentProcess dangle once the old command line is replaced.
  g_current = std::make_unique<CommandLine>(argc, argv);
}

const CommandLine* CommandLine::ForCurrentProcess() {
  std::lock_guard<std::mutex> guard(g_mutex);
  return g_current.get();
}

void CommandLine::Reset() {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_current.reset();
}

bool CommandLine::HasSwitch(const std::string& name) const { return switches_.count(name) != 0; }

std::string CommandLine::GetSwitchValueASCII(const std::string& name) const {
  auto it = switches_.find(name);
  return it == switches_.end() ? std::string() : it->second;
}
