#include "reference_data.h"

#include <fstream>
#include <stdexcept>

namespace ekyc::backend {

namespace {

using nlohmann::ordered_json;

ordered_json readJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the data file " + file.string());
  try {
    return ordered_json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("the data file " + file.string() + " is not valid JSON: " + e.what());
  }
}

// Copies the tree with every branch list emptied: the address pickers get no branches.
ordered_json withoutBranches(ordered_json tree) {
  for (auto& province : tree) {
    province["branchInfos"] = ordered_json::array();
    for (auto& district : province["districtsInfos"]) district["branchInfos"] = ordered_json::array();
  }
  return tree;
}

void mergeInto(ordered_json& target, const ordered_json& overrides) {
  for (const auto& [key, value] : overrides.items()) target[key] = value;
}

}  // namespace

ReferenceData ReferenceData::load(const std::filesystem::path& dir, int cardsOnOffer) {
  ReferenceData data;
  data.dir_ = dir;
  try {
    const auto applicants = readJsonFile(dir / "applicants.json");
    for (const auto& entry : applicants.at("bankHeld")) {
      data.bankHeld_[entry.at("pid").get<std::string>()] = entry.at("phoneOnFile").get<std::string>();
    }
    for (const auto& pid : applicants.at("existingCustomers")) data.existingCustomers_.insert(pid.get<std::string>());
    for (const auto& entry : applicants.at("messageIds")) {
      data.messages_[entry.at("pid").get<std::string>()] = entry.at("message").get<std::string>();
    }
    for (const auto& pid : applicants.at("withoutOtp")) data.withoutOtp_.insert(pid.get<std::string>());
    if (applicants.contains("cardOffers")) {
      const auto& offers = applicants.at("cardOffers");
      for (const auto& pid : offers.value("oneCard", ordered_json::array())) data.cardCountByPid_[pid.get<std::string>()] = 1;
      for (const auto& pid : offers.value("twoCards", ordered_json::array())) data.cardCountByPid_[pid.get<std::string>()] = 2;
    }

    data.cardFixtures_ = readJsonFile(dir / "card_fixtures.json");
    if (!data.cardFixtures_.contains("default")) throw std::runtime_error("card_fixtures.json needs a \"default\"");

    data.provincesWithBranches_ = readJsonFile(dir / "provinces.json").at("provinceInfos");
    data.provincesWithoutBranches_ = withoutBranches(data.provincesWithBranches_);
    // Optional, so a data folder of an older layout still loads.
    if (std::filesystem::exists(dir / "lead_profiles.json")) {
      data.leadProfiles_ = readJsonFile(dir / "lead_profiles.json").at("profiles");
    }

    const auto allCards = readJsonFile(dir / "cards.json");
    data.cards_ = ordered_json::array();
    for (std::size_t i = 0; i < allCards.size() && static_cast<int>(i) < cardsOnOffer; ++i) {
      data.cards_.push_back(allCards[i]);
    }

    for (const auto& entry : readJsonFile(dir / "dao.json")) {
      ordered_json record = entry;
      const auto code = record.at("code").get<std::string>();
      record.erase("code");
      data.daos_[code] = record;
    }
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("reference data in " + dir.string() + " is incomplete: " + e.what());
  }
  return data;
}

std::optional<std::string> ReferenceData::bankHeldPhone(const std::string& pid) const {
  const auto found = bankHeld_.find(pid);
  if (found == bankHeld_.end()) return std::nullopt;
  return found->second;
}

bool ReferenceData::isExistingCustomer(const std::string& pid) const { return existingCustomers_.contains(pid); }

std::optional<std::string> ReferenceData::leadMessage(const std::string& pid) const {
  const auto found = messages_.find(pid);
  if (found == messages_.end()) return std::nullopt;
  return found->second;
}

bool ReferenceData::continuesWithoutOtp(const std::string& pid) const { return withoutOtp_.contains(pid); }

ordered_json ReferenceData::cardSide(const std::string& pid, const std::string& side) const {
  ordered_json result = cardFixtures_["default"].value(side, ordered_json::object());
  if (cardFixtures_.contains(pid)) mergeInto(result, cardFixtures_[pid].value(side, ordered_json::object()));
  return result;
}

const ordered_json& ReferenceData::provinces(bool withBranches) const {
  return withBranches ? provincesWithBranches_ : provincesWithoutBranches_;
}

std::optional<AddressNames> ReferenceData::findAddress(const std::string& provinceCode,
                                                       const std::string& districtCode,
                                                       const std::string& wardCode) const {
  for (const auto& province : provincesWithoutBranches_) {
    if (province.value("provinceCode", "") != provinceCode) continue;
    for (const auto& district : province["districtsInfos"]) {
      if (district.value("districtCode", "") != districtCode) continue;
      for (const auto& ward : district["wardsInfos"]) {
        if (ward.value("wardCode", "") == wardCode) {
          return AddressNames{province.value("provinceName", ""), district.value("districtName", ""),
                              ward.value("wardName", "")};
        }
      }
    }
  }
  return std::nullopt;
}

std::optional<BranchEntry> ReferenceData::findBranch(const std::string& branchCode) const {
  auto match = [&](const ordered_json& branches, const ordered_json& province,
                   const ordered_json* district) -> std::optional<BranchEntry> {
    for (const auto& branch : branches) {
      if (branch.value("branchCode", "") != branchCode) continue;
      BranchEntry entry{branch, province.value("provinceName", ""), province.value("provinceCode", ""), "", ""};
      if (district != nullptr) {
        entry.districtName = district->value("districtName", "");
        entry.districtCode = district->value("districtCode", "");
      }
      return entry;
    }
    return std::nullopt;
  };
  for (const auto& province : provincesWithBranches_) {
    if (auto found = match(province["branchInfos"], province, nullptr)) return found;
    for (const auto& district : province["districtsInfos"]) {
      if (auto found = match(district["branchInfos"], province, &district)) return found;
    }
  }
  return std::nullopt;
}

ordered_json ReferenceData::cardsFor(const std::string& pid) const {
  const auto found = cardCountByPid_.find(pid);
  if (found == cardCountByPid_.end() || found->second >= cards_.size()) return cards_;
  ordered_json offered = ordered_json::array();
  for (std::size_t i = 0; i < found->second; ++i) offered.push_back(cards_[i]);
  return offered;
}

std::optional<ordered_json> ReferenceData::card(const std::string& cardType) const {
  for (const auto& c : cards_) {
    if (c.value("cardType", "") == cardType) return c;
  }
  return std::nullopt;
}

nlohmann::json ReferenceData::leadProfile(const std::string& pid) const {
  const auto found = leadProfiles_.find(pid);
  if (found == leadProfiles_.end() || !found->is_object()) return nlohmann::json::object();
  return nlohmann::json::parse(found->dump());
}

std::optional<std::filesystem::path> ReferenceData::cardImage(const std::string& fileName) const {
  // Only the pictures of the cards on offer are served, so the name never reaches the file system.
  for (const auto& c : cards_) {
    if (c.value("urlImg", "") == fileName) {
      const auto path = dir_ / "card_images" / fileName;
      if (std::filesystem::is_regular_file(path)) return path;
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> ReferenceData::logoImage() const {
  const auto path = dir_ / "logo.png";
  if (std::filesystem::is_regular_file(path)) return path;
  return std::nullopt;
}

std::optional<ordered_json> ReferenceData::dao(const std::string& code) const {
  const auto found = daos_.find(code);
  if (found == daos_.end()) return std::nullopt;
  return found->second;
}

}  // namespace ekyc::backend
