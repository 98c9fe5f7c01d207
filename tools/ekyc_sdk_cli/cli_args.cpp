#include "cli_args.h"

#include <algorithm>
#include <charconv>

namespace ekyc_cli {

CliArgs::CliArgs(const std::vector<std::string>& args, const std::vector<std::string>& known,
                 const std::vector<std::string>& flags) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      _positional.push_back(arg);
      continue;
    }
    const std::string name = arg.substr(2);
    if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
      _flags.insert(name);
      continue;
    }
    if (std::find(known.begin(), known.end(), name) == known.end()) throw UsageError("unknown option " + arg);
    if (i + 1 >= args.size()) throw UsageError("option " + arg + " needs a value");
    _options[name] = args[++i];
  }
}

const std::string& CliArgs::single(const char* what) const {
  if (_positional.size() != 1) throw UsageError(std::string("expected one ") + what);
  return _positional.front();
}

std::optional<std::string> CliArgs::option(const std::string& name) const {
  const auto found = _options.find(name);
  if (found == _options.end()) return std::nullopt;
  return found->second;
}

std::string CliArgs::option(const std::string& name, const std::string& fallback) const {
  return option(name).value_or(fallback);
}

namespace {

std::optional<int> parseInt(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int> CliArgs::number(const std::string& name, int minimum) const {
  const auto text = option(name);
  if (!text) return std::nullopt;
  const auto value = parseInt(*text);
  if (!value || *value < minimum) {
    throw UsageError("--" + name + " must be a whole number of at least " + std::to_string(minimum) + ", not '" +
                     *text + "'");
  }
  return value;
}

std::optional<std::pair<double, double>> CliArgs::size(const std::string& name) const {
  const auto text = option(name);
  if (!text) return std::nullopt;
  const auto cross = text->find('x');
  const auto width = cross == std::string::npos ? std::nullopt : parseInt(text->substr(0, cross));
  const auto height = cross == std::string::npos ? std::nullopt : parseInt(text->substr(cross + 1));
  if (!width || !height || *width <= 0 || *height <= 0) {
    throw UsageError("--" + name + " must be WIDTHxHEIGHT, not '" + *text + "'");
  }
  return std::pair{static_cast<double>(*width), static_cast<double>(*height)};
}

std::string CliArgs::choice(const std::string& name, const std::vector<std::string>& choices,
                            const std::string& fallback) const {
  const std::string value = option(name, fallback);
  if (std::find(choices.begin(), choices.end(), value) == choices.end()) {
    std::string list;
    for (const auto& c : choices) list += (list.empty() ? "" : ", ") + c;
    throw UsageError("--" + name + " must be one of " + list + ", not '" + value + "'");
  }
  return value;
}

}  // namespace ekyc_cli
