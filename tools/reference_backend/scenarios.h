#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ekyc::backend {

// Faults a test can force on a path, to try the client's error handling against a real peer.
enum class ScenarioAction { Fail, Http500, Html, Empty, Drop, Delay, Omit };

struct ScenarioRule {
  std::string path;  // without leading slashes or query; "*" matches every path
  ScenarioAction action = ScenarioAction::Fail;
  std::chrono::milliseconds delay{0};  // waited before the action (the whole of a Delay rule)
  int times = 0;                       // uses left; 0 keeps the rule until it is removed
  int status = 0;                      // HTTP status; 0 takes the action's own
  std::string message;                 // message of a forced "FAIL"; empty takes the default
  std::string member;                  // Omit: dotted path of the member left out, e.g. "data.jwt"
};

// The reply body without the member at `dottedPath` ("message", "data.sessionToConfirmed");
// a body that is not JSON, or has no such member, comes back unchanged.
std::string omitMember(const std::string& body, const std::string& dottedPath);

struct ScenarioParse {
  std::optional<ScenarioRule> rule;
  std::string error;
};

// "PATH=ACTION[:MS][@TIMES]", as given on the command line; omit names its member as
// "omit/MEMBER".
ScenarioParse parseScenarioRule(std::string_view text);
// {"path", "action", "delayMs", "times", "status", "message", "member"}, as posted to the admin path.
ScenarioParse scenarioRuleFromJson(const nlohmann::json& json);
nlohmann::ordered_json scenarioRuleToJson(const ScenarioRule& rule);
std::string normaliseScenarioPath(std::string_view path);

class ScenarioControls {
 public:
  explicit ScenarioControls(std::vector<ScenarioRule> initial = {});

  void set(ScenarioRule rule);  // replaces the rule of the same path
  bool remove(std::string_view path);
  void clear();
  std::vector<ScenarioRule> list() const;
  // The rule for this request path, with one use consumed; a rule for the exact path wins over "*".
  std::optional<ScenarioRule> take(std::string_view requestPath);

 private:
  mutable std::mutex mutex_;
  std::vector<ScenarioRule> rules_;
};

}  // namespace ekyc::backend
