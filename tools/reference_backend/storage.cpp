#include "storage.h"

#include <sqlite3.h>

#include <stdexcept>

namespace ekyc::backend {

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS leads (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  pid TEXT NOT NULL UNIQUE,
  phone TEXT NOT NULL,
  last_step TEXT NOT NULL DEFAULT '',
  type TEXT NOT NULL DEFAULT 'NORMAL',
  status TEXT NOT NULL DEFAULT 'NEW',
  is_etb INTEGER NOT NULL DEFAULT 0,
  account_number TEXT NOT NULL DEFAULT '',
  profile TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  token_epoch INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS leads_special_number
  ON leads(account_number) WHERE type = 'SPECIAL' AND account_number <> '';
CREATE TABLE IF NOT EXISTS otp_sessions (
  id TEXT PRIMARY KEY,
  lead_id INTEGER NOT NULL REFERENCES leads(id),
  purpose TEXT NOT NULL,
  phone TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  issued_at_ms INTEGER NOT NULL DEFAULT 0,
  expires_at_ms INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  closed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS otp_sessions_lead ON otp_sessions(lead_id, purpose);
CREATE INDEX IF NOT EXISTS otp_sessions_phone ON otp_sessions(phone, purpose);
)";

// Columns added since the first schema, for databases created before them.
struct AddedColumn {
  const char* table;
  const char* column;
  const char* definition;
};
constexpr AddedColumn kAddedColumns[] = {
    // Sessions stored before it count as sent long ago.
    {"otp_sessions", "issued_at_ms", "INTEGER NOT NULL DEFAULT 0"},
    {"leads", "token_epoch", "INTEGER NOT NULL DEFAULT 0"},
};

constexpr const char* kLeadColumns =
    "id, pid, phone, last_step, type, status, is_etb, account_number, profile, created_at, updated_at, token_epoch";

}  // namespace

class Storage::Statement {
 public:
  using Value = StatementValue;

  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("SQL prepare failed: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(std::initializer_list<Value> values) {
    int index = 1;
    for (const auto& value : values) {
      if (const auto* n = std::get_if<std::int64_t>(&value)) {
        sqlite3_bind_int64(stmt_, index, *n);
      } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
      ++index;
    }
    return *this;
  }

  // True while a row is available.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("SQL step failed: ") + sqlite3_errmsg(db_));
  }

  // Runs a statement that returns no rows; false on a constraint violation.
  bool run() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) return true;
    if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
    throw std::runtime_error(std::string("SQL step failed: ") + sqlite3_errmsg(db_));
  }

  std::string text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p == nullptr ? std::string() : std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

namespace {

LeadRecord leadFromRow(const auto& row) {
  LeadRecord lead;
  lead.id = row.integer(0);
  lead.pid = row.text(1);
  lead.phone = row.text(2);
  lead.lastStep = row.text(3);
  lead.type = row.text(4);
  lead.status = row.text(5);
  lead.isEtb = row.integer(6) != 0;
  lead.accountNumber = row.text(7);
  lead.profile = nlohmann::json::parse(row.text(8), nullptr, false);
  if (!lead.profile.is_object()) lead.profile = nlohmann::json::object();
  lead.createdAt = row.text(9);
  lead.updatedAt = row.text(10);
  lead.tokenEpoch = row.integer(11);
  return lead;
}

OtpSessionRecord sessionFromRow(const auto& row) {
  OtpSessionRecord s;
  s.id = row.text(0);
  s.leadId = row.integer(1);
  s.purpose = row.text(2);
  s.phone = row.text(3);
  s.codeHash = row.text(4);
  s.issuedAtMs = row.integer(5);
  s.expiresAtMs = row.integer(6);
  s.attempts = static_cast<int>(row.integer(7));
  s.closed = row.integer(8) != 0;
  return s;
}

}  // namespace

Storage::Storage(const std::filesystem::path& file) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(file.string().c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open the database " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(db_, 2000);
  execute("PRAGMA journal_mode=WAL;");
  execute("PRAGMA foreign_keys=ON;");
  execute(kSchema);
  addMissingColumns();
}

void Storage::addMissingColumns() {
  for (const auto& added : kAddedColumns) {
    Statement st(db_, "SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?");
    st.bind({std::string(added.table), std::string(added.column)});
    if (st.step() && st.integer(0) > 0) continue;
    execute((std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " + added.definition + ";")
                .c_str());
  }
}

Storage::~Storage() { sqlite3_close(db_); }

void Storage::execute(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("SQL failed: " + message);
  }
}

std::optional<LeadRecord> Storage::leadWhere(const char* condition, const StatementValue& value) {
  std::lock_guard lock(mutex_);
  Statement st(db_, (std::string("SELECT ") + kLeadColumns + " FROM leads WHERE " + condition).c_str());
  st.bind({value});
  if (!st.step()) return std::nullopt;
  return leadFromRow(st);
}

std::optional<LeadRecord> Storage::leadByPid(const std::string& pid) { return leadWhere("pid = ?", pid); }

std::optional<LeadRecord> Storage::leadById(std::int64_t id) { return leadWhere("id = ?", id); }

LeadRecord Storage::insertLead(LeadRecord lead) {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "INSERT INTO leads (pid, phone, last_step, type, status, is_etb, account_number, profile, "
               "created_at, updated_at, token_epoch) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind({lead.pid, lead.phone, lead.lastStep, lead.type, lead.status, std::int64_t{lead.isEtb ? 1 : 0},
           lead.accountNumber, lead.profile.dump(), lead.createdAt, lead.updatedAt, lead.tokenEpoch});
  if (!st.run()) throw std::runtime_error("a lead with this ID number exists already");
  lead.id = sqlite3_last_insert_rowid(db_);
  return lead;
}

bool Storage::updateLead(const LeadRecord& lead) {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "UPDATE leads SET phone = ?, last_step = ?, type = ?, status = ?, is_etb = ?, account_number = ?, "
               "profile = ?, updated_at = ?, token_epoch = ? WHERE id = ?");
  st.bind({lead.phone, lead.lastStep, lead.type, lead.status, std::int64_t{lead.isEtb ? 1 : 0}, lead.accountNumber,
           lead.profile.dump(), lead.updatedAt, lead.tokenEpoch, lead.id});
  return st.run();
}

std::vector<std::string> Storage::specialNumbersHeldByOthers(std::int64_t leadId) {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "SELECT account_number FROM leads WHERE type = 'SPECIAL' AND account_number <> '' AND id <> ?");
  st.bind({leadId});
  std::vector<std::string> held;
  while (st.step()) held.push_back(st.text(0));
  return held;
}

std::vector<std::int64_t> Storage::unfinishedLeadsUntouchedSince(const std::string& updatedBefore) {
  std::lock_guard lock(mutex_);
  Statement st(db_, "SELECT id FROM leads WHERE status <> ? AND last_step <> '' AND updated_at < ?");
  st.bind({std::string(kCompletedStatus), updatedBefore});
  std::vector<std::int64_t> ids;
  while (st.step()) ids.push_back(st.integer(0));
  return ids;
}

void Storage::insertOtpSession(const OtpSessionRecord& s) {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "INSERT INTO otp_sessions (id, lead_id, purpose, phone, code_hash, issued_at_ms, expires_at_ms, attempts, "
               "closed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind({s.id, s.leadId, s.purpose, s.phone, s.codeHash, s.issuedAtMs, s.expiresAtMs, std::int64_t{s.attempts},
           std::int64_t{s.closed ? 1 : 0}});
  if (!st.run()) throw std::runtime_error("OTP session could not be stored");
}

std::optional<OtpSessionRecord> Storage::otpSession(const std::string& id) {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "SELECT id, lead_id, purpose, phone, code_hash, issued_at_ms, expires_at_ms, attempts, closed "
               "FROM otp_sessions WHERE id = ?");
  st.bind({id});
  if (!st.step()) return std::nullopt;
  return sessionFromRow(st);
}

void Storage::updateOtpSession(const std::string& id, int attempts, bool closed) {
  std::lock_guard lock(mutex_);
  Statement st(db_, "UPDATE otp_sessions SET attempts = ?, closed = ? WHERE id = ?");
  st.bind({std::int64_t{attempts}, std::int64_t{closed ? 1 : 0}, id});
  st.run();
}

void Storage::closeOtpSessions(std::int64_t leadId, const std::string& purpose) {
  std::lock_guard lock(mutex_);
  Statement st(db_, "UPDATE otp_sessions SET closed = 1 WHERE lead_id = ? AND purpose = ?");
  st.bind({leadId, purpose});
  st.run();
}

void Storage::closeAllOtpSessions(std::int64_t leadId) {
  std::lock_guard lock(mutex_);
  Statement st(db_, "UPDATE otp_sessions SET closed = 1 WHERE lead_id = ?");
  st.bind({leadId});
  st.run();
}

bool Storage::hasOpenOtpSession(std::int64_t leadId, const std::string& purpose, const std::string& phone,
                                std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "SELECT COUNT(*) FROM otp_sessions WHERE lead_id = ? AND purpose = ? AND phone = ? AND closed = 0 "
               "AND expires_at_ms > ?");
  st.bind({leadId, purpose, phone, nowMs});
  return st.step() && st.integer(0) > 0;
}

Storage::Transaction::Transaction(Storage& storage) : storage_(storage) {
  std::lock_guard lock(storage_.mutex_);
  storage_.execute("BEGIN IMMEDIATE;");
}

Storage::Transaction::~Transaction() {
  if (!open_) return;
  std::lock_guard lock(storage_.mutex_);
  sqlite3_exec(storage_.db_, "ROLLBACK;", nullptr, nullptr, nullptr);
}

void Storage::Transaction::commit() {
  std::lock_guard lock(storage_.mutex_);
  storage_.execute("COMMIT;");
  open_ = false;
}

OtpIssueCount Storage::otpIssuesWhere(const char* condition, const StatementValue& who, const std::string& purpose,
                                      std::int64_t sinceMs) {
  std::lock_guard lock(mutex_);
  Statement st(db_, (std::string("SELECT COUNT(*), COALESCE(MIN(issued_at_ms), 0) FROM otp_sessions WHERE ") +
                     condition + " AND purpose = ? AND issued_at_ms > ?")
                        .c_str());
  st.bind({who, purpose, sinceMs});
  if (!st.step()) return {};
  return {static_cast<int>(st.integer(0)), st.integer(1)};
}

OtpIssueCount Storage::otpIssuesToLead(std::int64_t leadId, const std::string& purpose, std::int64_t sinceMs) {
  return otpIssuesWhere("lead_id = ?", leadId, purpose, sinceMs);
}

OtpIssueCount Storage::otpIssuesToPhone(const std::string& phone, const std::string& purpose, std::int64_t sinceMs) {
  return otpIssuesWhere("phone = ?", phone, purpose, sinceMs);
}

}  // namespace ekyc::backend
