#pragma once

#include <map>
#include <optional>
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

// Positional arguments and "--name value" options of one subcommand.
class CliArgs {
 public:
  // Options must be among `known`; each takes one value.
  CliArgs(const std::vector<std::string>& args, const std::vector<std::string>& known);

  const std::vector<std::string>& positional() const { return _positional; }
  // The one positional argument `what` names; UsageError when there is not exactly one.
  const std::string& single(const char* what) const;
  std::optional<std::string> option(const std::string& name) const;
  std::string option(const std::string& name, const std::string& fallback) const;
  // A whole number of at least `minimum`.
  std::optional<int> number(const std::string& name, int minimum) const;
  // "WIDTHxHEIGHT", both positive.
  std::optional<std::pair<double, double>> size(const std::string& name) const;
  // The value, which must be one of `choices`.
  std::string choice(const std::string& name, const std::vector<std::string>& choices, const std::string& fallback) const;

 private:
  std::vector<std::string> _positional;
  std::map<std::string, std::string> _options;
};

}  // namespace ekyc_cli
