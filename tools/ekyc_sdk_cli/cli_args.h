#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace ekyc_cli {

// Bad command-line input: the tool prints the message and exits with status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Bad input files or models: the tool prints the message and exits with status 1.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Positional arguments, "--name value" options and "--name" flags of one subcommand.
class CliArgs {
 public:
  // Options must be among `known` (each takes one value) or among `flags` (no value).
  CliArgs(const std::vector<std::string>& args, const std::vector<std::string>& known,
          const std::vector<std::string>& flags = {});

  const std::vector<std::string>& positional() const { return _positional; }
  // The one positional argument `what` names; UsageError when there is not exactly one.
  const std::string& single(const char* what) const;
  std::optional<std::string> option(const std::string& name) const;
  std::string option(const std::string& name, const std::string& fallback) const;
  bool flag(const std::string& name) const { return _flags.contains(name); }
  // A whole number of at least `minimum`.
  std::optional<int> number(const std::string& name, int minimum) const;
  // "WIDTHxHEIGHT", both positive.
  std::optional<std::pair<double, double>> size(const std::string& name) const;
  // The value, which must be one of `choices`.
  std::string choice(const std::string& name, const std::vector<std::string>& choices, const std::string& fallback) const;

 private:
  std::vector<std::string> _positional;
  std::map<std::string, std::string> _options;
  std::set<std::string> _flags;
};

}  // namespace ekyc_cli
