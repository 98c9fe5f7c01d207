// Public pages on the base address: card pictures, the contract and the help page.
#include "envelope.h"
#include "html_page.h"
#include "lead_views.h"
#include "router.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ekyc::backend {

namespace {

void sendHtml(Exchange& ex, int status, const std::string& html) {
  ex.response.status = status;
  ex.response.set_content(html, "text/html; charset=utf-8");
}

void sendPicture(Exchange& ex, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  ex.response.set_content(bytes.str(), file.extension() == ".png" ? "image/png" : "image/jpeg");
}

std::string yesNo(const nlohmann::json& profile, const char* key) {
  const auto found = profile.find(key);
  if (found == profile.end() || !found->is_boolean()) return "Chưa chọn";
  return found->get<bool>() ? "Có" : "Không";
}

std::string addressOf(const nlohmann::json& p, const std::string& prefix, const std::string& wardKey) {
  std::string out;
  for (const auto& key : {prefix + "Address", prefix + wardKey, prefix + "District", prefix + "Province"}) {
    const auto part = profileText(p, key.c_str());
    if (part.empty()) continue;
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

std::string contractPage(const BackendContext& ctx, const LeadRecord& lead) {
  const auto& p = lead.profile;
  const auto text = [&](const char* key) { return profileText(p, key); };
  const bool sameAddress = profileFlag(p, "isUseCurAddress", true);
  std::string cardName = "Không đăng ký";
  if (const auto card = ctx.data.card(text("cardRegister")); card && profileFlag(p, "isRegisterCard", false)) {
    cardName = card->value("title", "");
  }
  const std::vector<HtmlSection> sections = {
      {"Thông tin khách hàng",
       {{"Họ và tên", text("fullName")},
        {"Số CMND/CCCD", lead.pid},
        {"Ngày sinh", text("dob")},
        {"Giới tính", text("gender") == "0" ? "Nam" : text("gender") == "1" ? "Nữ" : ""},
        {"Ngày cấp", text("pidIssueDate")},
        {"Nơi cấp", text("pidIssueLoc")},
        {"Số điện thoại", lead.phone},
        {"Email", text("emailRegisterIxo")},
        {"Địa chỉ thường trú", addressOf(p, "residential", "Ward")},
        {"Địa chỉ hiện tại", sameAddress ? addressOf(p, "residential", "Ward") : addressOf(p, "current", "Ward")}}},
      {"Tài khoản thanh toán",
       {{"Số tài khoản", lead.accountNumber.empty() ? "Số tài khoản sẽ gửi về số điện thoại đăng ký"
                                                    : lead.accountNumber},
        {"Loại tài khoản", lead.type == "SPECIAL" ? "Tài khoản số đẹp" : "Tài khoản thông thường"},
        {"Mục đích sử dụng", text("uses")}}},
      {"Dịch vụ đăng ký",
       {{"Tên đăng nhập ngân hàng điện tử", text("userNameRegisterIxo")},
        {"Thẻ ghi nợ", cardName},
        {"Thẻ phi vật lý", yesNo(p, "isRegisterCardVirtual")},
        {"Chi nhánh giao dịch", text("receiveCardBranchName")},
        {"Mã người giới thiệu", text("daoCode")}}},
  };
  return htmlPage("Giấy đăng ký kiêm hợp đồng", sections,
                  "<p>Bằng việc xác nhận, Quý khách đồng ý với các Điều kiện giao dịch chung về tài khoản thanh "
                  "toán, thẻ ghi nợ và dịch vụ ngân hàng điện tử của ngân hàng.</p>");
}

constexpr const char* kTutorialFooter =
    "<ol><li>Đăng nhập ứng dụng Zabrel IXO bằng tên đăng nhập đã đăng ký.</li>"
    "<li>Chọn Chuyển tiền, nhập số tài khoản thu phí và số tiền phí mở tài khoản số đẹp.</li>"
    "<li>Hoàn tất thanh toán trước thời hạn ghi trên màn hình đăng ký thành công; quá hạn, số tài khoản "
    "số đẹp sẽ được trả lại kho số.</li></ol>"
    "<p>Cần hỗ trợ, vui lòng liên hệ tổng đài hoặc chi nhánh gần nhất.</p>";

}  // namespace

void addPageRoutes(Router& router) {
  auto& ctx = router.context();

  router.get("user-api/lead-auth/public/api/card/images", Access::Public, [&ctx](Exchange& ex) {
    const auto file = ctx.data.cardImage(ex.queryValue("fileName"));
    if (!file) {
      ex.send(ex.envelope(kFail, "IMG-01", "Không tìm thấy ảnh thẻ"), 404);
      return;
    }
    sendPicture(ex, *file);
  });

  router.get("static/logo.png", Access::Public, [&ctx](Exchange& ex) {
    const auto file = ctx.data.logoImage();
    if (!file) {
      ex.send(ex.envelope(kFail, "IMG-02", "Không tìm thấy logo"), 404);
      return;
    }
    sendPicture(ex, *file);
  });

  // The token travels in the query, as the client's web view cannot send headers.
  router.get("contract", Access::Public, [&ctx](Exchange& ex) {
    const auto token = ex.request.get_param_value("token");
    const auto verified = ctx.tokens.verify(token, ex.now);
    auto lead = verified.check == TokenService::Check::Valid ? ctx.storage.leadById(verified.leadId)
                                                              : std::nullopt;
    if (lead && lead->tokenEpoch != verified.epoch) lead.reset();
    if (!lead) {
      sendHtml(ex, 401,
               htmlPage("Không thể hiển thị hợp đồng",
                        {{"Phiên làm việc đã hết hạn hoặc không hợp lệ", {{"Hướng dẫn", "Vui lòng đăng ký lại."}}}}));
      return;
    }
    sendHtml(ex, 200, contractPage(ctx, *lead));
  });

  router.get("tutorial", Access::Public, [](Exchange& ex) {
    sendHtml(ex, 200,
             htmlPage("Hướng dẫn thanh toán phí tài khoản số đẹp",
                      {{"Thông tin cần biết",
                        {{"Phí mở tài khoản", "Hiển thị trên màn hình đăng ký thành công"},
                         {"Số tài khoản thu phí", "Tài khoản nhận tiền phí mở tài khoản số đẹp"},
                         {"Thời hạn thanh toán", "72 giờ kể từ khi mở tài khoản"}}}},
                      kTutorialFooter));
  });
}

}  // namespace ekyc::backend
