#include "run_recorder.h"

#include <gtest/gtest.h>

namespace ekyc::flow {
namespace {

// The register reply without its strict "message": one deviation, wherever the backend lives.
TEST(RunRecorder, TheContractCheckFindsTheEndpointBelowAnyBasePath) {
  const QByteArray reply = R"({"status":"SUCCESS","code":"LEAD-01","path":"p","requestId":"r","data":{}})";
  const std::vector<std::pair<const char*, const char*>> table{
      {"http://127.0.0.1:9/", "http://127.0.0.1:9/user-api/lead-auth/public/api/register"},
      {"http://127.0.0.1:9/bank/ekyc/", "http://127.0.0.1:9/bank/ekyc/user-api/lead-auth/public/api/register"},
      // The confirmation's own leading slash doubles the one the base ends with.
      {"http://127.0.0.1:9/bank/ekyc/", "http://127.0.0.1:9/bank/ekyc//user-api/lead-auth/public/api/register?x=1"},
  };
  for (const auto& [base, address] : table) {
    SCOPED_TRACE(address);
    RunRecorder recorder;
    recorder.setContractCheck(true, QString::fromLatin1(base));
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.address = QString::fromLatin1(address);
    request.headers = {{QStringLiteral("clientId"), QStringLiteral("MOBILE_XRM/ios")}};
    recorder.exchangeStarted(1, request);
    const ApiReply answer{200, reply};
    recorder.exchangeFinished(1, &answer, {});
    ASSERT_EQ(recorder.deviations().size(), 1u);
    EXPECT_EQ(recorder.deviations()[0].endpoint, QStringLiteral("user-api/lead-auth/public/api/register"));
    EXPECT_EQ(recorder.deviations()[0].member, QStringLiteral("message"));
    EXPECT_EQ(recorder.toJson()["requests"][0]["clientId"], "MOBILE_XRM/ios");
  }
}

// Pictures and pages are listed with the requests, and their time never counts as waiting
// for the backend.
TEST(RunRecorder, PictureAndPageLoadsAreListedApartFromTheRequestLayer) {
  RunRecorder recorder;
  const quint64 picture = RunRecorder::nextLoadId();
  recorder.recordLoadStarted(picture, QStringLiteral("picture"), QStringLiteral("GET"),
                             QStringLiteral("http://127.0.0.1:9/images/card_visa.png"));
  EXPECT_EQ(recorder.requestsInFlight(), 0);
  recorder.recordLoadFinished(picture, 404, QStringLiteral("Not Found"));
  const quint64 page = RunRecorder::nextLoadId();
  recorder.recordLoadStarted(page, QStringLiteral("page"), QStringLiteral("GET"),
                             QStringLiteral("http://127.0.0.1:9/contract?token=abc.def"));
  recorder.recordLoadFinished(page, 0, {});
  const auto requests = recorder.toJson()["requests"];
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["kind"], "picture");
  EXPECT_EQ(requests[0]["target"], "images/card_visa.png");
  EXPECT_EQ(requests[0]["status"], 404);
  EXPECT_EQ(requests[1]["kind"], "page");
  EXPECT_EQ(requests[1]["target"], "contract?token=***") << "the token never goes into the report";
  EXPECT_TRUE(requests[1]["status"].is_null());
}

}  // namespace
}  // namespace ekyc::flow
