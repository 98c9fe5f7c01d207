#include "scenarios.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace ekyc::backend {

namespace {

constexpr std::array<std::pair<ScenarioAction, std::string_view>, 7> kActionNames{{
    {ScenarioAction::Fail, "fail"},
    {ScenarioAction::Http500, "http500"},
    {ScenarioAction::Html, "html"},
    {ScenarioAction::Empty, "empty"},
    {ScenarioAction::Drop, "drop"},
    {ScenarioAction::Delay, "delay"},
    {ScenarioAction::Omit, "omit"},
}};

std::optional<ScenarioAction> actionFromName(std::string_view name) {
  for (const auto& [action, text] : kActionNames) {
    if (text == name) return action;
  }
  return std::nullopt;
}

std::string_view actionName(ScenarioAction action) {
  for (const auto& [a, text] : kActionNames) {
    if (a == action) return text;
  }
  return "fail";
}

std::optional<int> parseCount(std::string_view text) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

ScenarioParse failure(std::string error) { return {std::nullopt, std::move(error)}; }

ScenarioParse checked(ScenarioRule rule) {
  if (rule.path.empty()) return failure("the path is empty");
  if (rule.action == ScenarioAction::Delay && rule.delay.count() == 0) return failure("delay needs milliseconds");
  if (rule.status != 0 && (rule.status < 100 || rule.status > 599)) return failure("status must be 100 to 599");
  if ((rule.action == ScenarioAction::Omit) == rule.member.empty()) return failure("omit, and only omit, names a member");
  return {std::move(rule), ""};
}

}  // namespace

std::string normaliseScenarioPath(std::string_view path) {
  if (const auto query = path.find('?'); query != std::string_view::npos) path = path.substr(0, query);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(path);
}

ScenarioParse parseScenarioRule(std::string_view text) {
  const auto eq = text.rfind('=');
  if (eq == std::string_view::npos) return failure("expected PATH=ACTION");
  ScenarioRule rule;
  rule.path = normaliseScenarioPath(text.substr(0, eq));
  std::string_view spec = text.substr(eq + 1);
  if (const auto at = spec.find('@'); at != std::string_view::npos) {
    const auto times = parseCount(spec.substr(at + 1));
    if (!times) return failure("@TIMES takes a whole number");
    rule.times = *times;
    spec = spec.substr(0, at);
  }
  if (const auto colon = spec.find(':'); colon != std::string_view::npos) {
    const auto ms = parseCount(spec.substr(colon + 1));
    if (!ms) return failure(":MS takes a whole number");
    rule.delay = std::chrono::milliseconds(*ms);
    spec = spec.substr(0, colon);
  }
  if (const auto slash = spec.find('/'); slash != std::string_view::npos) {
    rule.member = std::string(spec.substr(slash + 1));
    spec = spec.substr(0, slash);
  }
  const auto action = actionFromName(spec);
  if (!action) return failure("unknown action '" + std::string(spec) + "'");
  rule.action = *action;
  return checked(std::move(rule));
}

ScenarioParse scenarioRuleFromJson(const nlohmann::json& json) {
  if (!json.is_object()) return failure("the body must be a JSON object");
  ScenarioRule rule;
  try {
    rule.path = normaliseScenarioPath(json.at("path").get<std::string>());
    const auto action = actionFromName(json.at("action").get<std::string>());
    if (!action) return failure("unknown action");
    rule.action = *action;
    rule.delay = std::chrono::milliseconds(json.value("delayMs", 0));
    rule.times = json.value("times", 0);
    rule.status = json.value("status", 0);
    rule.message = json.value("message", std::string());
    rule.member = json.value("member", std::string());
  } catch (const nlohmann::json::exception&) {
    return failure("expected \"path\" and \"action\" texts, and whole numbers for \"delayMs\", \"times\", \"status\"");
  }
  if (rule.delay.count() < 0 || rule.times < 0) return failure("numbers must not be negative");
  return checked(std::move(rule));
}

nlohmann::ordered_json scenarioRuleToJson(const ScenarioRule& rule) {
  return {{"path", rule.path},
          {"action", actionName(rule.action)},
          {"delayMs", rule.delay.count()},
          {"times", rule.times},
          {"status", rule.status},
          {"message", rule.message},
          {"member", rule.member}};
}

std::string omitMember(const std::string& body, const std::string& dottedPath) {
  auto json = nlohmann::ordered_json::parse(body, nullptr, false);
  if (json.is_discarded()) return body;
  nlohmann::ordered_json* object = &json;
  std::string_view rest = dottedPath;
  for (;;) {
    if (!object->is_object()) return body;
    const auto dot = rest.find('.');
    const std::string key(rest.substr(0, dot));
    if (dot == std::string_view::npos) {
      if (object->erase(key) == 0) return body;
      return json.dump();
    }
    const auto found = object->find(key);
    if (found == object->end()) return body;
    object = &*found;
    rest.remove_prefix(dot + 1);
  }
}

ScenarioControls::ScenarioControls(std::vector<ScenarioRule> initial) {
  for (auto& rule : initial) set(std::move(rule));
}

void ScenarioControls::set(ScenarioRule rule) {
  std::lock_guard lock(mutex_);
  std::erase_if(rules_, [&](const ScenarioRule& r) { return r.path == rule.path; });
  rules_.push_back(std::move(rule));
}

bool ScenarioControls::remove(std::string_view path) {
  std::lock_guard lock(mutex_);
  const auto key = normaliseScenarioPath(path);
  return std::erase_if(rules_, [&](const ScenarioRule& r) { return r.path == key; }) > 0;
}

void ScenarioControls::clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

std::vector<ScenarioRule> ScenarioControls::list() const {
  std::lock_guard lock(mutex_);
  return rules_;
}

std::optional<ScenarioRule> ScenarioControls::take(std::string_view requestPath) {
  std::lock_guard lock(mutex_);
  const auto key = normaliseScenarioPath(requestPath);
  auto found = std::find_if(rules_.begin(), rules_.end(), [&](const ScenarioRule& r) { return r.path == key; });
  if (found == rules_.end()) {
    found = std::find_if(rules_.begin(), rules_.end(), [](const ScenarioRule& r) { return r.path == "*"; });
  }
  if (found == rules_.end()) return std::nullopt;
  ScenarioRule rule = *found;
  if (found->times > 0 && --found->times == 0) rules_.erase(found);
  return rule;
}

}  // namespace ekyc::backend
