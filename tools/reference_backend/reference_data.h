#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace ekyc::backend {

struct AddressNames {
  std::string province;
  std::string district;
  std::string ward;
};

struct BranchEntry {
  nlohmann::ordered_json branch;  // a branch record as served
  std::string provinceName, provinceCode, districtName, districtCode;
};

// The configurable data the backend serves: applicant lists, card readings per ID number,
// the province tree with branches, the card types on offer and the referrer (DAO) codes.
class ReferenceData {
 public:
  static ReferenceData load(const std::filesystem::path& dir, int cardsOnOffer);

  std::optional<std::string> bankHeldPhone(const std::string& pid) const;
  bool isExistingCustomer(const std::string& pid) const;
  std::optional<std::string> leadMessage(const std::string& pid) const;
  bool continuesWithoutOtp(const std::string& pid) const;

  // What the card reader returns for this ID number: the per-number fixture over the default.
  nlohmann::ordered_json cardSide(const std::string& pid, const std::string& side) const;

  const nlohmann::ordered_json& provinces(bool withBranches) const;
  std::optional<AddressNames> findAddress(const std::string& provinceCode, const std::string& districtCode,
                                          const std::string& wardCode) const;
  std::optional<BranchEntry> findBranch(const std::string& branchCode) const;

  const nlohmann::ordered_json& cards() const { return cards_; }
  // The card types offered to this applicant: one, two, or all of those on offer.
  nlohmann::ordered_json cardsFor(const std::string& pid) const;
  std::optional<nlohmann::ordered_json> card(const std::string& cardType) const;
  std::optional<std::filesystem::path> cardImage(const std::string& fileName) const;
  // The bank logo the desktop host hands to the module.
  std::optional<std::filesystem::path> logoImage() const;

  std::optional<nlohmann::ordered_json> dao(const std::string& code) const;

  // Step 4 data held for this ID number (gender, purpose, addresses), merged into a new lead;
  // an empty object for everyone else.
  nlohmann::json leadProfile(const std::string& pid) const;

 private:
  std::filesystem::path dir_;
  std::map<std::string, std::string> bankHeld_;
  std::set<std::string> existingCustomers_;
  std::map<std::string, std::string> messages_;
  std::set<std::string> withoutOtp_;
  std::map<std::string, std::size_t> cardCountByPid_;
  nlohmann::ordered_json cardFixtures_;
  nlohmann::ordered_json provincesWithBranches_;
  nlohmann::ordered_json provincesWithoutBranches_;
  nlohmann::ordered_json cards_;
  std::map<std::string, nlohmann::ordered_json> daos_;
  nlohmann::ordered_json leadProfiles_ = nlohmann::ordered_json::object();
};

}  // namespace ekyc::backend
