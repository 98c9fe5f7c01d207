#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace ekyc::backend {

inline constexpr const char* kCompletedStatus = "COMPLETED";  // the account is open

struct LeadRecord {
  std::int64_t id = 0;
  std::string pid;
  std::string phone;
  std::string lastStep;
  std::string type = "NORMAL";  // "SPECIAL" while a special account number is held
  std::string status = "NEW";   // kCompletedStatus once the account is open
  bool isEtb = false;           // the bank already holds the applicant
  std::string accountNumber;    // held special number or the phone number; empty for an ordinary one
  nlohmann::json profile = nlohmann::json::object();  // everything else, under its wire names
  std::int64_t tokenEpoch = 0;  // tokens issued in an earlier epoch no longer count
  std::string createdAt;
  std::string updatedAt;
};

struct OtpSessionRecord {
  std::string id;
  std::int64_t leadId = 0;
  std::string purpose;   // "REGISTER" or "FINAL"
  std::string phone;     // where the code went
  std::string codeHash;  // keyed hash: the code itself is never stored
  std::int64_t issuedAtMs = 0;
  std::int64_t expiresAtMs = 0;
  int attempts = 0;
  bool closed = false;   // used, superseded or locked
};

// Codes of one purpose sent within a window, and when the first of them went.
struct OtpIssueCount {
  int count = 0;
  std::int64_t firstIssuedAtMs = 0;
};

// SQLite store; every statement is prepared with bound values.
class Storage {
 public:
  explicit Storage(const std::filesystem::path& file);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  std::optional<LeadRecord> leadByPid(const std::string& pid);
  std::optional<LeadRecord> leadById(std::int64_t id);
  LeadRecord insertLead(LeadRecord lead);
  // False when a special number in the record is already held by another lead.
  bool updateLead(const LeadRecord& lead);
  std::vector<std::string> specialNumbersHeldByOthers(std::int64_t leadId);
  // Leads past registration, not opened, whose last change is before `updatedBefore` (an
  // isoTime text, which orders as the times do).
  std::vector<std::int64_t> unfinishedLeadsUntouchedSince(const std::string& updatedBefore);

  // Several writes that stand or fall together: committed by commit(), rolled back when
  // dropped before. The connection is shared, so only one is open at a time: callers hold
  // the backend's shared lock.
  class Transaction {
   public:
    explicit Transaction(Storage& storage);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

   private:
    Storage& storage_;
    bool open_ = true;
  };

  void insertOtpSession(const OtpSessionRecord& session);
  std::optional<OtpSessionRecord> otpSession(const std::string& id);
  void updateOtpSession(const std::string& id, int attempts, bool closed);
  void closeOtpSessions(std::int64_t leadId, const std::string& purpose);
  void closeAllOtpSessions(std::int64_t leadId);
  // A code of that purpose sent to that phone that can still be confirmed.
  bool hasOpenOtpSession(std::int64_t leadId, const std::string& purpose, const std::string& phone,
                         std::int64_t nowMs);
  OtpIssueCount otpIssuesToLead(std::int64_t leadId, const std::string& purpose, std::int64_t sinceMs);
  OtpIssueCount otpIssuesToPhone(const std::string& phone, const std::string& purpose, std::int64_t sinceMs);

 private:
  class Statement;
  using StatementValue = std::variant<std::int64_t, std::string>;
  void execute(const char* sql);
  void addMissingColumns();
  OtpIssueCount otpIssuesWhere(const char* condition, const StatementValue& who, const std::string& purpose,
                               std::int64_t sinceMs);
  std::optional<LeadRecord> leadWhere(const char* condition, const StatementValue& value);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace ekyc::backend
