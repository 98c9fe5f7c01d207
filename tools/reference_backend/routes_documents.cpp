// Step 3: ID card front and back pictures and the liveness video.
#include "card_image.h"
#include "lead_progress.h"
#include "mp4_probe.h"
#include "router.h"
#include "step_codes.h"
#include "time_text.h"
#include "state_budget.h"
#include "uploads.h"

#include <httplib.h>

#include <optional>

namespace ekyc::backend {

namespace {

using nlohmann::ordered_json;

// A head turn needs this much video.
constexpr double kMinLivenessSeconds = 5.0;

struct UploadRule {
  bool (*looksRight)(std::string_view);
  std::size_t minBytes;
  std::size_t maxBytes;
  std::string wrongTypeMessage;
  std::string wrongSizeMessage;
};

// The one multipart part "file"; a request without it is malformed (400), while a file of the
// wrong kind or size is a "FAIL" the applicant can answer by capturing again.
bool acceptUpload(Exchange& ex, const UploadRule& rule, std::string_view& content) {
  if (!ex.request.is_multipart_form_data() || !ex.request.has_file("file")) {
    throw ReplyError(400, "REQ-05", "Thiếu tệp tải lên trong trường \"file\" (multipart/form-data)");
  }
  // A view of the request's own copy: a video is tens of MiB.
  const auto found = ex.request.files.find("file");
  content = found->second.content;
  if (content.size() < rule.minBytes || content.size() > rule.maxBytes) {
    ex.failure("UPL-02", rule.wrongSizeMessage);
    return false;
  }
  if (!rule.looksRight(content)) {
    ex.failure("UPL-01", rule.wrongTypeMessage);
    return false;
  }
  return true;
}

UploadRule imageRule(const BackendConfig& config, const std::string& side) {
  return {&looksLikeJpeg, config.minImageBytes, config.maxImageBytes,
          "Ảnh " + side + " không đúng định dạng JPEG, vui lòng chụp lại.",
          "Dung lượng ảnh không hợp lệ, vui lòng chụp lại."};
}

// The card reader decodes the picture first: one that does not decode, or is smaller than
// the card window, cannot be read and the applicant captures again.
bool readableCard(Exchange& ex, const BackendConfig& config, std::string_view content, const std::string& side) {
  const auto decoded = decodeJpeg(content);
  if (decoded.verdict == JpegVerdict::TooLarge) {
    ex.failure("OCR-04", "Ảnh " + side + " có kích thước quá lớn, vui lòng chụp lại.");
    return false;
  }
  if (decoded.verdict != JpegVerdict::Readable) {
    ex.failure("OCR-02", "Không đọc được ảnh " + side + ", vui lòng chụp lại.");
    return false;
  }
  const auto size = decoded.size;
  if (size.width < config.minCardWidth || size.height < config.minCardHeight) {
    ex.failure("OCR-03", "Ảnh " + side + " quá nhỏ để đọc thông tin, vui lòng đưa giấy tờ vào khung và chụp lại.");
    return false;
  }
  return true;
}

// An ID number of 9 digits belongs to an old ID card (CMND): no expiry date on its front,
// and its back reads as "old_back". 12 digits: a citizen ID card, as the fixture says.
bool isOldIdCard(const std::string& pid) { return pid.size() == 9; }

ordered_json frontCard(const ReferenceData& data, const std::string& pid) {
  auto card = data.cardSide(pid, "front");
  if (isOldIdCard(pid)) {
    card["doe"] = "";
    card["type"] = "CMND";
    card["typeNew"] = "CMND";
  }
  return card;
}

std::string sexToGender(const std::string& sex) {
  if (sex == "Nam") return "0";
  if (sex == "Nữ") return "1";
  return "";
}

ordered_json frontData(const ordered_json& card, const LeadRecord& lead, const std::string& requestId) {
  auto text = [&](const char* key) { return card.value(key, std::string()); };
  ordered_json data = {{"pid", card.value("pid", lead.pid)}, {"name", text("name")}, {"dob", text("dob")},
                       {"address", text("address")},       {"code", 0},          {"croppedImage", ""},
                       {"doe", text("doe")},               {"home", text("home")}, {"message", ""},
                       {"nationality", card.value("nationality", "Việt Nam")},
                       {"phone", lead.phone},              {"requestId", requestId}};
  for (const char* key : {"residentialDistrict", "residentialDistrictCode", "residentialProvince",
                          "residentialProvinceCode", "residentialStreet", "residentialWard", "residentialWardCode"}) {
    data[key] = text(key);
  }
  data["sessionId"] = "OCR-" + std::to_string(lead.id);
  data["sex"] = text("sex");
  data["type"] = text("type");
  data["typeNew"] = text("typeNew");
  return data;
}

void rememberFront(LeadRecord& lead, const ordered_json& card) {
  auto& p = lead.profile;
  auto text = [&](const char* key) { return card.value(key, std::string()); };
  p["fullName"] = text("name");
  p["dob"] = text("dob");
  p["doe"] = text("doe");
  p["gender"] = sexToGender(text("sex"));
  p["cardType"] = text("type");
  p["residentialAddress"] = text("residentialStreet");
  for (const char* key : {"residentialWard", "residentialWardCode", "residentialDistrict", "residentialDistrictCode",
                          "residentialProvince", "residentialProvinceCode"}) {
    p[key] = text(key);
  }
}

// The liveness service's judgement of a video: one it cannot play, without a picture, or
// too short to show a head turn is a "FAIL" the applicant answers by recording again.
bool judgeLivenessVideo(Exchange& ex, std::string_view content) {
  const auto video = probeMp4(content);
  if (!video) {
    ex.failure("LIV-01", "Không đọc được video, vui lòng quay lại.");
    return false;
  }
  if (!video->hasVideoTrack) {
    ex.failure("LIV-02", "Video không có hình ảnh, vui lòng quay lại.");
    return false;
  }
  if (video->videoFrames == 0) {
    ex.failure("LIV-04", "Video không có khung hình nào, vui lòng quay lại.");
    return false;
  }
  if (video->durationSeconds < kMinLivenessSeconds) {
    ex.failure("LIV-03", "Video quá ngắn, vui lòng quay lại đủ thời gian.");
    return false;
  }
  return true;
}


// The accepted file written beside its place, or nothing (and a refusal) when the state
// folder has no room for it.
std::optional<StagedUpload> stage(BackendContext& ctx, Exchange& ex, std::int64_t leadId, const char* name,
                                  std::string_view content) {
  try {
    return StagedUpload(ctx.uploadsDir, leadId, name, content, ctx.budget);
  } catch (const StateFolderFull&) {
    ctx.logger.write(Logger::kError, "request=" + ex.requestId() + " state folder full, upload refused");
    ex.failure("UPL-03", "Hệ thống tạm thời không thể lưu thêm tệp, vui lòng thử lại sau.");
    return std::nullopt;
  }
}

// The lead as it is now, after work done without the shared lock: the applicant may have
// moved on (or the account been opened) meanwhile.
LeadRecord& leadAgain(BackendContext& ctx, Exchange& ex) {
  ex.lead = ctx.storage.leadById(ex.currentLead().id);
  if (!ex.lead) throw ReplyError(401, "AUTH-02", kInvalidTokenMessage);
  requireOpenLead(*ex.lead);
  return *ex.lead;
}

// The card pictures can be taken again until the video is accepted, not after.
void requireCardStepOpen(const LeadRecord& lead, const std::string& before) {
  requireStep(lead, before);
  if (hasReached(lead.lastStep, "3-3")) {
    throw ReplyError(200, "LEAD-13", "Quý khách đã hoàn thành xác thực khuôn mặt, không thể chụp lại giấy tờ.");
  }
}

}  // namespace

void addDocumentRoutes(Router& router) {
  auto& ctx = router.context();

  // Each upload: checks of the lead under the shared lock, the card reading or video judging
  // and the file writing without it, then (under the lock again) the file renamed into place
  // and only then the step recorded. A refused upload changes nothing.
  router.post("user-api/lead-auth/private/api/pid/front", Access::Private, [&ctx](Exchange& ex) {
    requireCardStepOpen(ex.currentLead(), "2");
    std::string_view content;
    if (!acceptUpload(ex, imageRule(ctx.config, "mặt trước"), content)) return;
    const auto id = ex.currentLead().id;
    const auto pid = ex.currentLead().pid;
    auto staged = ex.withoutSharedLock([&]() -> std::optional<StagedUpload> {
      if (!readableCard(ex, ctx.config, content, "mặt trước")) return std::nullopt;
      return stage(ctx, ex, id, "front.jpg", content);
    });
    if (!staged) return;
    const auto card = frontCard(ctx.data, pid);
    if (card.value("pid", pid) != pid) {
      ex.failure("OCR-01", "Số giấy tờ trên ảnh không khớp với số CMND/CCCD đã đăng ký, vui lòng kiểm tra lại.");
      return;
    }
    auto& lead = leadAgain(ctx, ex);
    requireCardStepOpen(lead, "2");
    staged->commit();
    rememberFront(lead, card);
    advanceTo(lead, "3-1");
    saveLead(ctx.storage, lead, ex.now);
    ex.success("OCR-00", "Đọc thông tin mặt trước thành công", frontData(card, lead, ex.requestId()));
  });

  router.post("user-api/lead-auth/private/api/pid/back", Access::Private, [&ctx](Exchange& ex) {
    requireCardStepOpen(ex.currentLead(), "3-1");
    std::string_view content;
    if (!acceptUpload(ex, imageRule(ctx.config, "mặt sau"), content)) return;
    const auto id = ex.currentLead().id;
    auto staged = ex.withoutSharedLock([&]() -> std::optional<StagedUpload> {
      if (!readableCard(ex, ctx.config, content, "mặt sau")) return std::nullopt;
      return stage(ctx, ex, id, "back.jpg", content);
    });
    if (!staged) return;
    auto& lead = leadAgain(ctx, ex);
    requireCardStepOpen(lead, "3-1");
    const auto card = ctx.data.cardSide(lead.pid, "back");
    const std::string type = isOldIdCard(lead.pid) ? "old_back" : card.value("type", "");
    staged->commit();
    lead.profile["pidIssueDate"] = card.value("issueDate", "");
    lead.profile["pidIssueLoc"] = card.value("issueLoc", "");
    advanceTo(lead, "3-2");
    saveLead(ctx.storage, lead, ex.now);
    ex.success("OCR-00", "Đọc thông tin mặt sau thành công",
               ordered_json{{"issueDate", card.value("issueDate", "")},
                            {"issueLoc", card.value("issueLoc", "")},
                            {"type", type}});
  });

  router.post("user-api/lead-auth/private/api/pid/liveness", Access::Private, [&ctx](Exchange& ex) {
    requireStep(ex.currentLead(), "3-2");
    const UploadRule rule{&looksLikeMp4, ctx.config.minVideoBytes, ctx.config.maxVideoBytes,
                          "Video không đúng định dạng MP4, vui lòng quay lại.",
                          "Dung lượng video không hợp lệ, vui lòng quay lại."};
    std::string_view content;
    if (!acceptUpload(ex, rule, content)) return;
    const auto id = ex.currentLead().id;
    auto staged = ex.withoutSharedLock([&]() -> std::optional<StagedUpload> {
      if (!judgeLivenessVideo(ex, content)) return std::nullopt;
      return stage(ctx, ex, id, "liveness.mp4", content);
    });
    if (!staged) return;
    auto& lead = leadAgain(ctx, ex);
    requireStep(lead, "3-2");
    staged->commit();
    lead.profile["kycDate"] = isoTime(ex.now);
    advanceTo(lead, "3-3");
    saveLead(ctx.storage, lead, ex.now);
    ex.success("LIV-00", "Xác thực khuôn mặt thành công",
               ordered_json{{"issueDate", lead.profile.value("pidIssueDate", "")},
                            {"issueLoc", lead.profile.value("pidIssueLoc", "")}});
  });
}

}  // namespace ekyc::backend
