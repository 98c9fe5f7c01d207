#include "api_test_fixture.h"
#include "apis/step_four_api.h"
#include "apis/step_one_api.h"
#include "apis/step_three_api.h"
#include "apis/step_two_api.h"

#include <QTemporaryDir>

#include <functional>

namespace ekyc::testing {
namespace {

// Readable by every reply record, the strict ones included.
const QByteArray kAnyRecord = R"({"status":"SUCCESS","code":"00","message":"","path":"p","requestId":"r","data":{}})";

template <class T>
std::function<void()> call(std::function<QCoro::Task<T>()> operation) {
  return [operation] { runTask(operation()); };
}

class EndpointsTest : public ApiTest {};

TEST_F(EndpointsTest, PathsMethodsAndBodies) {
  FourPointOneRequestModel fourOne;
  fourOne.gender = QStringLiteral("0");
  fourOne.uses = QStringLiteral("SALARY");
  FourPointTwoRequestModel fourTwo;
  fourTwo.receiveCardBranchCode = QStringLiteral("VN0010001");
  fourTwo.isRegisterCard = true;
  SearchSpecialAccountRequestModel search;
  search.range = QStringLiteral("VIP6");
  search.suffix = QStringLiteral("8888");
  const QByteArray phone = R"("phone":"0912345678","pid":"001099012345","channel":"MOBILE_XRM/android")";
  struct Case {
    const char* name;
    std::function<void()> run;
    QByteArray method;
    QByteArray target;
    std::optional<QByteArray> body;
  };
  const QString p = QStringLiteral("0912345678"), id = QStringLiteral("001099012345"), partner = QStringLiteral("P1");
  const Case cases[] = {
      {"register", call<StepOneResponseModel>([&] { return StepOneApi::stepOneSubmit(p, id, partner); }), "POST",
       "/user-api/lead-auth/public/api/register", "{" + phone + R"(,"partnerCode":"P1"})"},
      {"update-phone",
       call<StepOneResponseModel>([&] { return StepOneApi::stepOneSubmitChangePhoneNumber(p, id, partner); }), "POST",
       "/user-api/lead-auth/public/api/update-phone", "{" + phone + R"(,"partnerCode":"P1"})"},
      {"confirm OTP step 1", call<StepOneConfirmOTPResponseModel>([&] {
         return StepOneApi::stepOneConfirmOtp(p, id, QStringLiteral("sess-1"), QStringLiteral("246810"), partner);
       }),
       "POST", "//user-api/lead-auth/public/api/confirmOTP",
       "{" + phone + R"(,"sessionToConfirmed":"sess-1","otp":"246810","partnerCode":"P1"})"},
      {"search", call<SearchSpecialAccountResponseModel>([&] { return StepTwoApi::searchSpecialAccount(search); }),
       "POST", "/user-api/lead-auth/private/api/search/special-account",
       R"({"range":"VIP6","suffix":"8888","isPhone":false})"},
      {"select", call<SelectAccountResponseModel>([&] { return StepTwoApi::selectSpecialAccount(p, true); }), "POST",
       "/user-api/lead-auth/private/api/select/special-account", R"({"accountNumber":"0912345678","isPhone":true})"},
      {"un-select",
       call<StepTwoUnSelectSpecialAccountResponseModal>([] { return StepTwoApi::uselectedSpecialAccount(); }), "POST",
       "/user-api/lead-auth/private/api/un-selected/special-account", std::nullopt},
      {"get-lead", call<LeadInfoResponseModel41>([] { return StepFourApi::getLeadInfo41(); }), "GET",
       "/user-api/lead-auth/private/api/get-lead", std::nullopt},
      {"leadInfo", call<LeadInfoResponseModel>([] { return StepFourApi::getLeadInfo42(); }), "GET",
       "/user-api/lead-auth/private/api/leadInfo", std::nullopt},
      {"provinces with branches", call<ProvinceResponseModel>([] { return StepFourApi::getProvinceHasBranch(); }),
       "GET", "/user-api/static/province/find-all?hasBranch=true", std::nullopt},
      {"provinces", call<ProvinceResponseModel>([] { return StepFourApi::getProvinceNotHasBranch(); }), "GET",
       "/user-api/static/province/find-all?hasBranch=false", std::nullopt},
      {"cards", call<CardInfoResponseModel>([] { return StepFourApi::getListCards(); }), "GET",
       "/user-api/lead-auth/private/api/cardInfo", std::nullopt},
      {"referrer", call<DAOResponseModel>([] { return StepFourApi::getDAO(QStringLiteral("12345")); }), "GET",
       "/user-api/lead-auth/private/api/daoInfo?daoNumber=12345", std::nullopt},
      // Typed text stays inside the query value.
      {"referrer with delimiters",
       call<DAOResponseModel>([] { return StepFourApi::getDAO(QStringLiteral("1 2&x=3/../#?%đ")); }), "GET",
       "/user-api/lead-auth/private/api/daoInfo?daoNumber=1%202%26x%3D3%2F..%2F%23%3F%25%C4%91", std::nullopt},
      {"submit 4.1", call<BaseResponseModel>([&] { return StepFourApi::submitFourPointOne(fourOne); }), "POST",
       "/user-api/lead-auth/private/api/additional/information", QByteArray(fourOne.toJson().dump().c_str())},
      {"submit 4.2", call<BaseResponseModel>([&] { return StepFourApi::submitFourPointTwo(fourTwo); }), "POST",
       "/user-api/lead-auth/private/api/stepFourSubmit", QByteArray(fourTwo.toJson().dump().c_str())},
      {"register final OTP", call<StepOneResponseModel>([] { return StepFourApi::registerOTPFinalStep(); }), "POST",
       "/user-api/lead-auth/private/api/registerOTP", std::nullopt},
      {"confirm OTP step 4", call<FinishResponseModel>([] {
         return StepFourApi::stepFourConfirmOtp(QStringLiteral("sess-4"), QStringLiteral("135790"));
       }),
       "POST", "//user-api/lead-auth/private/api/confirmOTP", R"({"sessionToConfirmed":"sess-4","otp":"135790"})"},
  };
  storeToken(QStringLiteral("t0ken"));
  for (const Case& c : cases) {
    server.enqueueJson(200, kAnyRecord);
    c.run();
    const RecordedRequest& request = server.last();
    EXPECT_EQ(request.method, c.method) << c.name;
    EXPECT_EQ(request.target, c.target) << c.name;
    EXPECT_EQ(request.header("Authorization"), "Bearer t0ken") << c.name;
    if (c.body) {
      EXPECT_EQ(request.body, *c.body) << c.name;
      EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8") << c.name;
    } else {
      EXPECT_TRUE(request.body.isEmpty()) << c.name;
      EXPECT_EQ(request.header("Content-Type"), "application/json") << c.name;
    }
  }
  EXPECT_TRUE(toasts.empty());
}

TEST_F(EndpointsTest, StatusOtherThan200FailsWithAPlainToast) {
  struct Case {
    const char* name;
    std::function<void()> run;
    QByteArray reply;
    std::vector<ShownToast> toasts;
  };
  const QByteArray failM = R"({"status":"FAIL","message":"Lỗi hệ thống"})";
  const Case cases[] = {
      {"POST",
       call<StepOneResponseModel>([] { return StepOneApi::stepOneSubmit({}, {}, {}); }),
       kAnyRecord,
       {errorToast(genericError()), plainToast(genericError())}},
      {"GET",
       call<LeadInfoResponseModel41>([] { return StepFourApi::getLeadInfo41(); }),
       kAnyRecord,
       {plainToast(genericError())}},
      {"GET with FAIL",
       call<LeadInfoResponseModel>([] { return StepFourApi::getLeadInfo42(); }),
       failM,
       {errorToast(QStringLiteral("Lỗi hệ thống")), plainToast(genericError())}},
      {"GET without body log",
       call<ProvinceResponseModel>([] { return StepFourApi::getProvinceHasBranch(); }),
       kAnyRecord,
       {plainToast(genericError())}},
  };
  for (const Case& c : cases) {
    toasts.clear();
    server.enqueueJson(500, c.reply);
    try {
      c.run();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ApiError& error) {
      EXPECT_EQ(error.kind(), ApiError::Kind::HttpStatus) << c.name;
      EXPECT_EQ(error.message(), genericError()) << c.name;
      EXPECT_EQ(error.statusCode(), 500) << c.name;
    }
    EXPECT_EQ(toasts, c.toasts) << c.name;
  }
}

TEST_F(EndpointsTest, UnreadableRepliesFailAndFailRepliesReturn) {
  server.enqueueJson(200, R"({"status":"SUCCESS","code":"LEAD-01","message":""})");
  EXPECT_EQ(runFailing(StepOneApi::stepOneSubmit({}, {}, {})).kind(), ApiError::Kind::Decode)
      << "register without data";
  server.enqueueJson(200, R"({"status":"SUCCESS","code":"","message":"","requestId":"r","data":{}})");
  EXPECT_EQ(runFailing(StepTwoApi::searchSpecialAccount({})).kind(), ApiError::Kind::Decode) << "search without path";
  server.enqueue({500, "<html>502 Bad Gateway</html>", "text/html", false});
  EXPECT_EQ(runFailing(StepFourApi::submitFourPointOne({})).kind(), ApiError::Kind::Decode) << "HTML error page";
  server.enqueue({200, {}, {}, true});
  EXPECT_EQ(runFailing(StepFourApi::getListCards()).kind(), ApiError::Kind::Transport) << "dropped";
  EXPECT_TRUE(toasts.empty());

  server.enqueueJson(200, R"({"status":"FAIL","code":"LEAD-09","message":"Số điện thoại đã tồn tại","data":{}})");
  const StepOneResponseModel fail = run(StepOneApi::stepOneSubmit({}, {}, {}));
  EXPECT_EQ(fail.code, QStringLiteral("LEAD-09"));
  EXPECT_EQ(toasts, std::vector<ShownToast>{errorToast(QStringLiteral("Số điện thoại đã tồn tại"))});
}

TEST_F(EndpointsTest, UploadsAreReadWhateverTheStatus) {
  QTemporaryDir dir;
  const QString file = writeFile(dir, QStringLiteral("front.jpg"), "jpeg");

  server.enqueueJson(500, R"({"status":"FAIL","message":"Ảnh không hợp lệ","data":{"name":"NGUYEN VAN A","code":3}})");
  const CaptureFrontResponseModel front = run(StepThreeApi::uploadFront(file));
  EXPECT_TRUE(front.isFail());
  EXPECT_EQ(front.message, QStringLiteral("Ảnh không hợp lệ"));
  EXPECT_EQ(front.data.name, QStringLiteral("NGUYEN VAN A"));
  EXPECT_EQ(front.data.code, 3);
  EXPECT_EQ(toasts, std::vector<ShownToast>{errorToast(genericError())});
  EXPECT_EQ(server.last().target, "/user-api/lead-auth/private/api/pid/front");

  server.enqueueJson(200,
                     R"({"status":"SUCCESS","data":{"issueDate":"01/02/2020","issueLoc":"Cục CS","type":"CCCD"}})");
  const CaptureBackResponseModel back = run(StepThreeApi::uploadBack(file));
  EXPECT_EQ(back.data.issueLoc, QStringLiteral("Cục CS"));
  EXPECT_EQ(server.last().target, "/user-api/lead-auth/private/api/pid/back");
  EXPECT_NE(server.last().body.indexOf("filename=\"back.jpeg\""), -1);

  server.enqueueJson(200, R"({"status":"SUCCESS","data":null})");
  EXPECT_TRUE(run(StepThreeApi::uploadLiveness(file)).isSuccess());
  EXPECT_EQ(server.last().target, "/user-api/lead-auth/private/api/pid/liveness");

  server.enqueue({200, "not json", "text/plain", false});
  EXPECT_EQ(runFailing(StepThreeApi::uploadLiveness(file)).kind(), ApiError::Kind::Decode);
}

}  // namespace
}  // namespace ekyc::testing
