#include "backend_fixture.h"

#include <chrono>

namespace ekyc::backend::test {
namespace {

using BackendScenarios = BackendTest;

const std::string kTutorial = "/tutorial";

TEST(BackendScenarioRules, ParsesActionsDelaysAndUses) {
  const auto plain = parseScenarioRule("/user-api/x=fail");
  ASSERT_TRUE(plain.rule);
  EXPECT_EQ(plain.rule->path, "user-api/x");
  EXPECT_EQ(plain.rule->action, ScenarioAction::Fail);
  const auto timed = parseScenarioRule("*=delay:250@2");
  ASSERT_TRUE(timed.rule);
  EXPECT_EQ(timed.rule->delay, std::chrono::milliseconds(250));
  EXPECT_EQ(timed.rule->times, 2);
  const auto omit = parseScenarioRule("x=omit/data.jwt@1");
  ASSERT_TRUE(omit.rule);
  EXPECT_EQ(omit.rule->action, ScenarioAction::Omit);
  EXPECT_EQ(omit.rule->member, "data.jwt");
  for (const auto* bad : {"x=explode", "x=delay", "=fail", "x", "x=fail:abc", "x=drop@-1", "x=omit", "x=fail/message"}) {
    EXPECT_FALSE(parseScenarioRule(bad).rule) << bad;
  }
}

TEST_F(BackendScenarios, EachFaultReachesTheClientAsTheModuleWillSeeIt) {
  const auto token = signIn("079195000002", "0912345678");
  const std::string path = std::string(kPrivate) + "get-lead";
  auto force = [&](json rule) {
    rule["path"] = path;
    ASSERT_EQ(postJson("/__admin/scenarios", rule).status, 200);
  };

  force({{"action", "fail"}, {"message", "Bảo trì hệ thống"}});
  auto reply = get(path, token);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.parsed()["status"], "FAIL");
  EXPECT_EQ(reply.parsed()["message"], "Bảo trì hệ thống");
  EXPECT_EQ(keysOf(reply.body), (std::vector<std::string>{"status", "code", "message", "path", "requestId", "data"}));

  force({{"action", "http500"}});
  reply = get(path, token);
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.parsed()["status"], "FAIL");

  force({{"action", "html"}});
  reply = get(path, token);
  EXPECT_EQ(reply.status, 500);
  EXPECT_TRUE(reply.parsed().is_discarded());
  EXPECT_NE(reply.contentType.find("text/html"), std::string::npos);

  force({{"action", "empty"}});
  reply = get(path, token);
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.body.empty());

  force({{"action", "drop"}});
  reply = get(path, token);
  EXPECT_EQ(reply.status, 0) << "no reply at all";

  force({{"action", "omit"}, {"member", "data.id"}});
  reply = get(path, token);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.parsed()["status"], "SUCCESS");
  EXPECT_FALSE(reply.parsed()["data"].contains("id")) << reply.body;
  EXPECT_TRUE(reply.parsed()["data"].contains("phone")) << "only the named member goes";

  force({{"action", "delay"}, {"delayMs", 150}});
  const auto start = std::chrono::steady_clock::now();
  reply = get(path, token);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(reply.parsed()["status"], "SUCCESS") << "a delay alone still serves the request";

  ASSERT_EQ(post("/__admin/scenarios/clear", "").status, 200);
  EXPECT_EQ(get(path, token).parsed()["status"], "SUCCESS");
}

TEST_F(BackendScenarios, RulesMatchBothSlashFormsCountTheirUsesAndTheExactPathBeatsTheWildcard) {
  ASSERT_EQ(postJson("/__admin/scenarios", {{"path", "*"}, {"action", "http500"}}).status, 200);
  ASSERT_EQ(postJson("/__admin/scenarios",
                     {{"path", "/user-api/lead-auth/public/api/confirmOTP"}, {"action", "fail"}, {"times", 1}})
                .status,
            200);
  EXPECT_EQ(post(kConfirm, "{}").parsed()["code"], "SCN-01");
  EXPECT_EQ(post(kConfirm, "{}").status, 500) << "after its one use the wildcard applies";
  EXPECT_EQ(get(kTutorial).status, 500);
  const auto listed = get("/__admin/scenarios").parsed()["data"]["rules"];
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["path"], "*");
  EXPECT_EQ(postJson("/__admin/scenarios", {{"path", "x"}, {"action", "nope"}}).status, 400);
}

TEST_F(BackendScenarios, CommandLineRulesApplyFromTheStart) {
  auto config = baseConfig();
  config.adminEnabled = false;
  config.scenarios.push_back(*parseScenarioRule("tutorial=html@1").rule);
  startBackend(config);
  EXPECT_EQ(get(kTutorial).contentType.find("text/html"), 0u);
  EXPECT_EQ(get(kTutorial).status, 200);
  EXPECT_EQ(get("/__admin/scenarios").status, 404) << "admin paths are off unless asked for";
}

TEST_F(BackendScenarios, AdminCanPutAnApplicantAtAStepToTryResumeNavigation) {
  signIn("079195000002", "0912345678");
  ASSERT_EQ(postJson("/__admin/lead", {{"pid", "079195000002"}, {"lastStep", "3-3"}, {"type", "SPECIAL"}}).status,
            200);
  const auto registration = registerApplicant("079195000002", "0912345678");
  const auto data = confirm("079195000002", "0912345678", registration["data"]["sessionToConfirmed"]).parsed()["data"];
  EXPECT_EQ(data["lastStep"], "3-3");
  EXPECT_EQ(data["type"], "SPECIAL");
  EXPECT_EQ(postJson("/__admin/lead", {{"pid", "079195000002"}, {"lastStep", "9"}, {"type", ""}}).status, 400);
}

}  // namespace
}  // namespace ekyc::backend::test
