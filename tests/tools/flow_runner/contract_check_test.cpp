#include "contract_check.h"

#include <gtest/gtest.h>

namespace ekyc::flow {
namespace {

constexpr const char* kRegister = "/user-api/lead-auth/public/api/register";
constexpr const char* kSearch = "user-api/lead-auth/private/api/search/special-account";
constexpr const char* kLeadInfo = "user-api/lead-auth/private/api/leadInfo";
constexpr const char* kFront = "user-api/lead-auth/private/api/pid/front";
constexpr const char* kEnvelope = R"("status":"SUCCESS","code":"C","message":"M","path":"p","requestId":"r")";

QStringList found(const char* path, const QByteArray& body, int status = 200) {
  QStringList lines;
  for (const auto& d : checkReply(QString::fromLatin1(path), ApiReply{status, body})) {
    lines << d.endpoint + QLatin1Char(' ') + d.member + QStringLiteral(": ") + d.problem;
  }
  return lines;
}

QByteArray withEnvelope(const char* rest) { return QByteArray("{") + kEnvelope + rest + "}"; }

TEST(ContractCheck, ListsEveryDeviationWithItsEndpointAndMember) {
  struct Row {
    const char* name;
    const char* path;
    QByteArray body;
    int status;
    QStringList expected;
  };
  const QString reg = QStringLiteral("user-api/lead-auth/public/api/register");
  const QString search = QString::fromLatin1(kSearch);
  const std::vector<Row> table{
      {"a conforming reply", kRegister, withEnvelope(R"(,"data":{"jwt":"","lastStep":"1","showData":false})"), 200, {}},
      {"strict members missing", kRegister, R"({"status":"SUCCESS","code":"C"})", 200,
       {reg + QStringLiteral(" message: missing (the record needs it)"),
        reg + QStringLiteral(" data: missing (the record needs it)")}},
      {"kinds inside the data", kRegister, withEnvelope(R"(,"data":{"jwt":5,"showData":"no"})"), 200,
       {reg + QStringLiteral(" data.jwt: is number, not a text"),
        reg + QStringLiteral(" data.showData: is string, not a boolean")}},
      {"a lenient envelope member missing, a status of its own", kLeadInfo,
       R"({"status":"OK","code":"C","message":"M","requestId":"r","data":{}})", 200,
       {QString::fromLatin1(kLeadInfo) + QStringLiteral(" status: is neither \"SUCCESS\" nor \"FAIL\""),
        QString::fromLatin1(kLeadInfo) + QStringLiteral(" path: missing (every reply begins with the envelope)")}},
      {"records inside lists", kSearch,
       withEnvelope(R"(,"data":{"vip3":[{"account":"123","vatAmount":"1"}],"vip4":{},"vip5":null})"), 200,
       {search + QStringLiteral(" data.vip3[0].vatAmount: is string, not a number"),
        search + QStringLiteral(" data.vip4: is object, not a list")}},
      {"a 500 reply is held to the envelope only", kRegister, R"({"status":"FAIL","code":"E","message":"M","path":"p","requestId":"r"})",
       500, {}},
      {"an upload is read at any status", kFront, withEnvelope(R"(,"data":{"code":"7"})"), 500,
       {QString::fromLatin1(kFront) + QStringLiteral(" data.code: is string, not an integer")}},
      {"not JSON", kRegister, "<html></html>", 500, {reg + QStringLiteral(" : the reply is not a JSON object")}},
      {"a page without a record", "user-api/lead-auth/public/api/tutorial", "<html></html>", 200, {}},
  };
  for (const Row& row : table) {
    EXPECT_EQ(found(row.path, row.body, row.status), row.expected) << row.name;
  }
}

TEST(ContractCheck, KnowsWhichPathsHaveARecord) {
  bool known = false;
  checkReply(QStringLiteral("//user-api/lead-auth/private/api/daoInfo?daoNumber=12"), ApiReply{200, "{}"}, &known);
  EXPECT_TRUE(known) << "leading slashes and the query do not matter";
  checkReply(QStringLiteral("user-api/lead-auth/public/api/card/images?fileName=x"), ApiReply{200, "{}"}, &known);
  EXPECT_FALSE(known);
}

}  // namespace
}  // namespace ekyc::flow
