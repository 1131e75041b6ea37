// The process command line with its switches ("--name=value" or "-name=value").
#pragma once

#include <map>
#include <string>
#include <vector>

class CommandLine {
 public:
  CommandLine(int argc, const char* const* argv);

  // Sets up the process-wide command line; a second call replaces it.
  static void Init(int argc, const char* const* argv);
  // Null until Init has run.
  static const CommandLine* ForCurrentProcess();
  static void Reset();

  bool HasSwitch(const std::string& name) const;
  // The switch's value, empty when absent or given without a value.
  std::string GetSwitchValueASCII(const std::string& name) const;
  const std::vector<std::string>& GetArgs() const { return args_; }
  const std::string& GetProgram() const { return program_; }

 private:
  std::string program_;
  std::map<std::string, std::string> switches_;
  std::vector<std::string> args_;
};
