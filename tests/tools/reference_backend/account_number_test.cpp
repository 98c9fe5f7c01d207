#include "backend_fixture.h"

#include "special_numbers.h"

namespace ekyc::backend::test {
namespace {

const std::string kSearch = std::string(kPrivate) + "search/special-account";
const std::string kSelect = std::string(kPrivate) + "select/special-account";
const std::string kUnselect = std::string(kPrivate) + "un-selected/special-account";

class BackendAccountNumbers : public BackendTest {
 protected:
  json search(const std::string& token, const char* range, const char* suffix) {
    const auto reply = postJson(kSearch, {{"range", range}, {"suffix", suffix}, {"isPhone", false}}, token);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.parsed();
  }
  json leadInfo(const std::string& token) { return get(std::string(kPrivate) + "leadInfo", token).parsed()["data"]; }
};

TEST(BackendSpecialNumbers, SameSearchSameNumbersAllEndingInTheTailWithinTheLengths) {
  const SpecialNumberCatalogue catalogue;
  const auto first = catalogue.search({3, 6}, "68", {});
  const auto again = catalogue.search({3, 6}, "68", {});
  ASSERT_EQ(first.size(), 12u);  // three per length
  for (std::size_t i = 0; i < first.size(); ++i) {
    const auto& n = first[i];
    EXPECT_EQ(n.account, again[i].account);
    EXPECT_EQ(n.account.substr(n.account.size() - 2), "68");
    EXPECT_GE(n.length, 3);
    EXPECT_LE(n.length, 6);
    EXPECT_NE(n.account.front(), '0');
  }
  EXPECT_TRUE(catalogue.search({13, 15}, "123", {}).empty());
  EXPECT_TRUE(catalogue.search({3, 6}, "0123", {}).size() == 6u) << "a 4-digit number may not start with 0";
}

TEST(BackendSpecialNumbers, ShortNumbersAndPatternedTailsCostMoreThanPlainLongOnes) {
  const auto shortNumber = SpecialNumberCatalogue::priced("6868");
  EXPECT_EQ(shortNumber.offlineFeeAmount, "20000000");
  EXPECT_EQ(shortNumber.onlineFeeAmount, "16000000");
  EXPECT_DOUBLE_EQ(shortNumber.vatAmount, 1600000.0);
  EXPECT_EQ(SpecialNumberCatalogue::priced("1234567801").onlineFeeAmount, "0");
  EXPECT_EQ(SpecialNumberCatalogue::priced("1234567801").vipCode, "FREE");
  EXPECT_EQ(SpecialNumberCatalogue::priced("1234506789").onlineFeeAmount, "80000");
  EXPECT_EQ(SpecialNumberCatalogue::priced("1234560999").onlineFeeAmount, "80000");
}

TEST_F(BackendAccountNumbers, ResultsAreGroupedByLengthInAllTenLists) {
  const auto token = signIn("079195000002", "0912345678");
  const auto reply = postJson(kSearch, {{"range", "3-6"}, {"suffix", "6868"}, {"isPhone", false}}, token);
  EXPECT_EQ(keysOf(reply.body, "data"), (std::vector<std::string>{"vip3", "vip4", "vip5", "vip6", "vip7", "vip8",
                                                                    "vip9", "vip10", "vip11", "vip12"}));
  const auto data = reply.parsed()["data"];
  EXPECT_TRUE(data["vip3"].empty());
  ASSERT_EQ(data["vip4"].size(), 1u);
  EXPECT_EQ(data["vip4"][0]["account"], "6868");
  EXPECT_EQ(data["vip5"].size(), 3u);
  EXPECT_TRUE(data["vip7"].empty());
  const auto itemText = reply.parsed()["data"]["vip5"][0].dump();
  EXPECT_EQ(keysOf(nlohmann::ordered_json::parse(reply.body)["data"]["vip5"][0].dump()),
            (std::vector<std::string>{"account", "onlineFeeAmount", "offlineFeeAmount", "feeCurrency", "vatAmount",
                                      "vipCode"}));
  EXPECT_TRUE(data["vip5"][0]["vatAmount"].is_number_float()) << itemText;

  for (const auto& [range, suffix] : {std::pair{"3_6", "68"}, std::pair{"3-6", "68a"}, std::pair{"3-6", ""}}) {
    const auto refused = search(token, range, suffix);
    EXPECT_EQ(refused["status"], "FAIL") << range << " " << suffix;
    EXPECT_EQ(refused["code"], "ACC-01");
  }
}

TEST_F(BackendAccountNumbers, ChosenNumberIsHeldForTheApplicantAndHiddenFromOthers) {
  const auto first = signIn("079195000002", "0912345678");
  const auto second = signIn("001199000456", "0933333456");
  const auto offered = search(first, "7-9", "2468")["data"]["vip8"][0]["account"].get<std::string>();

  EXPECT_EQ(postJson(kSelect, {{"accountNumber", "99992468"}, {"isPhone", false}}, first).parsed()["code"], "ACC-02")
      << "only numbers from the applicant's last search can be chosen";
  const auto chosen = postJson(kSelect, {{"accountNumber", offered}, {"isPhone", false}}, first);
  ASSERT_EQ(chosen.parsed()["status"], "SUCCESS") << chosen.body;
  EXPECT_EQ(keysOf(chosen.body, "data"),
            (std::vector<std::string>{"id", "accountNumber", "status", "createdDate", "updatedDate", "alCode"}));
  EXPECT_EQ(chosen.parsed()["data"]["accountNumber"], offered);
  const auto lead = leadInfo(first);
  EXPECT_EQ(lead["type"], "SPECIAL");
  EXPECT_EQ(lead["accountNumber"], offered);
  EXPECT_EQ(lead["lastStepCode"], "2");
  EXPECT_EQ(lead["onlineFeeAmount"], "800000");

  const auto othersView = search(second, "7-9", "2468")["data"]["vip8"];
  for (const auto& item : othersView) EXPECT_NE(item["account"], offered);
  EXPECT_EQ(postJson(kSelect, {{"accountNumber", offered}, {"isPhone", false}}, second).parsed()["status"], "FAIL");

  ASSERT_EQ(post(kUnselect, "", first).parsed()["status"], "SUCCESS");
  EXPECT_EQ(leadInfo(first)["type"], "NORMAL");
  EXPECT_EQ(leadInfo(first)["accountNumber"], "");
  bool offeredAgain = false;
  const auto afterRelease = search(second, "7-9", "2468");
  for (const auto& item : afterRelease["data"]["vip8"]) offeredAgain |= item["account"] == offered;
  EXPECT_TRUE(offeredAgain) << "a released number goes back on offer";
}

TEST_F(BackendAccountNumbers, PhoneNumberAsAccountMustBeTheApplicantsPhone) {
  const auto token = signIn("079195000002", "0912345678");
  EXPECT_EQ(postJson(kSelect, {{"accountNumber", "0999999999"}, {"isPhone", true}}, token).parsed()["code"], "ACC-02");
  const auto chosen = postJson(kSelect, {{"accountNumber", "0912345678"}, {"isPhone", true}}, token).parsed();
  EXPECT_EQ(chosen["status"], "SUCCESS");
  const auto lead = leadInfo(token);
  EXPECT_EQ(lead["type"], "NORMAL");
  EXPECT_EQ(lead["accountNumber"], "0912345678");
  EXPECT_EQ(postJson(kSelect, {{"accountNumber", "0912345678"}}, token).status, 400) << "isPhone is required";
}

}  // namespace
}  // namespace ekyc::backend::test
