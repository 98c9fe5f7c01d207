#include "backend_fixture.h"

#include "number_catalogue.h"

#include <map>
#include <string_view>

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

TEST(BackendNumberCatalogue, SameSearchSameNumbersAllEndingInTheTailWithinTheLengths) {
  const NumberCatalogue catalogue;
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

TEST(BackendNumberCatalogue, FeesFollowTheLengthAndEveryLengthOffersAFreeAndAPaidNumber) {
  const NumberCatalogue catalogue;
  // Counter fee by length, in the fee table's bands; online 80 % of it or free; VAT 10 % of online.
  const std::pair<int, long long> counterFees[] = {{3, 300'000'000}, {4, 200'000'000}, {6, 50'000'000},
                                                   {7, 30'000'000},  {9, 12'000'000},  {12, 1'000'000}};
  for (const auto& [range, suffix] : {std::pair{std::pair{3, 6}, "686"}, std::pair{std::pair{7, 9}, "2468"},
                                      std::pair{std::pair{10, 12}, "686"}}) {
    std::map<int, std::pair<int, int>> freeAndPaid;
    for (const auto& n : catalogue.search(range, suffix, {})) {
      const long long offline = std::stoll(n.offlineFeeAmount);
      const long long online = std::stoll(n.onlineFeeAmount);
      for (const auto& [length, fee] : counterFees) {
        if (n.length == length) {
          EXPECT_EQ(offline, fee) << n.account;
        }
      }
      EXPECT_TRUE(online == 0 || online == offline * 8 / 10) << n.account;
      EXPECT_DOUBLE_EQ(n.vatAmount, static_cast<double>(online) / 10) << n.account;
      EXPECT_EQ(n.vipCode == "FREE", online == 0) << n.account;
      EXPECT_EQ(NumberCatalogue::priced(n.account).onlineFeeAmount, n.onlineFeeAmount) << "a price per number";
      (online == 0 ? freeAndPaid[n.length].first : freeAndPaid[n.length].second)++;
    }
    for (const auto& [length, counts] : freeAndPaid) {
      if (length == static_cast<int>(std::string_view(suffix).size())) continue;  // the tail alone: one number
      EXPECT_GE(counts.first, 1) << suffix << " length " << length;
      EXPECT_GE(counts.second, 1) << suffix << " length " << length;
    }
  }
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

  const struct {
    const char* range;
    const char* suffix;
    const char* code;
  } refusals[] = {{"3_6", "68", "ACC-01"}, {"3-6", "68a", "ACC-01"}, {"3-6", "", "ACC-01"},
                  // Nothing the catalogue offers: said plainly rather than an empty list.
                  {"13-15", "686", "ACC-04"}, {"3-6", "12345678", "ACC-04"}};
  for (const auto& r : refusals) {
    const auto refused = search(token, r.range, r.suffix);
    EXPECT_EQ(refused["status"], "FAIL") << r.range << " " << r.suffix;
    EXPECT_EQ(refused["code"], r.code) << r.range << " " << r.suffix;
    EXPECT_FALSE(refused["message"].get<std::string>().empty());
  }
}

TEST_F(BackendAccountNumbers, ChosenNumberIsHeldForTheApplicantAndHiddenFromOthers) {
  const auto first = signIn("079195000002", "0912345678");
  const auto second = signIn("001199000456", "0933333456");
  const auto offer = search(first, "7-9", "2468")["data"]["vip8"][0];
  const auto offered = offer["account"].get<std::string>();
  // The other applicant saw it too before it was taken.
  ASSERT_EQ(search(second, "7-9", "2468")["data"]["vip8"][0]["account"], offered);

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
  EXPECT_EQ(lead["onlineFeeAmount"], offer["onlineFeeAmount"]);

  const auto taken = postJson(kSelect, {{"accountNumber", offered}, {"isPhone", false}}, second).parsed();
  EXPECT_EQ(taken["status"], "FAIL");
  EXPECT_EQ(taken["code"], "ACC-03");
  EXPECT_EQ(taken["message"], "Số tài khoản đã được khách hàng khác lựa chọn, vui lòng chọn số khác.");
  const auto othersView = search(second, "7-9", "2468")["data"]["vip8"];
  for (const auto& item : othersView) EXPECT_NE(item["account"], offered);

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

namespace ekyc::backend::test {
namespace {

TEST_F(BackendAccountNumbers, TheChoiceCanChangeUntilStepThreeBeginsAndThenOnlyBeConfirmed) {
  const auto token = signIn("079195000002", "0912345678");
  const auto special = search(token, "3-6", "686")["data"]["vip5"][0]["account"].get<std::string>();
  ASSERT_EQ(postJson(kSelect, {{"accountNumber", special}, {"isPhone", false}}, token).parsed()["status"], "SUCCESS");
  EXPECT_EQ(leadInfo(token)["lastStepCode"], "2");
  // Before step 3: the phone number instead, then no special number at all, then the special one again.
  ASSERT_EQ(postJson(kSelect, {{"accountNumber", "0912345678"}, {"isPhone", true}}, token).parsed()["status"], "SUCCESS");
  EXPECT_EQ(leadInfo(token)["accountNumber"], "0912345678");
  ASSERT_EQ(post(kUnselect, "", token).parsed()["status"], "SUCCESS");
  EXPECT_EQ(leadInfo(token)["lastStepCode"], "2");
  ASSERT_EQ(postJson(kSelect, {{"accountNumber", special}, {"isPhone", false}}, token).parsed()["status"], "SUCCESS");

  completeUpTo(token, "3-1", false);
  EXPECT_EQ(leadInfo(token)["accountNumber"], special);
  const auto changed = postJson(kSelect, {{"accountNumber", "0912345678"}, {"isPhone", true}}, token).parsed();
  EXPECT_EQ(changed["code"], "ACC-05");
  EXPECT_EQ(post(kUnselect, "", token).parsed()["code"], "ACC-05");
  // An applicant sent back to step 2 can confirm the number held and go on.
  search(token, "3-6", "686");
  const auto confirmed = postJson(kSelect, {{"accountNumber", special}, {"isPhone", false}}, token).parsed();
  EXPECT_EQ(confirmed["status"], "SUCCESS");
  EXPECT_EQ(leadInfo(token)["accountNumber"], special);
  EXPECT_EQ(leadInfo(token)["type"], "SPECIAL");
  EXPECT_NE(leadInfo(token)["lastStepCode"], "2") << "the step code never goes back";
}

}  // namespace
}  // namespace ekyc::backend::test
