#include "config_loader.h"

#include "app_config.h"
#include "build_config.h"
#include "host/host_channels.h"
#include "log.h"
#include "../step_one/ekyc_step_one_notifier.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace ekyc {
namespace {

using Json = nlohmann::json;

std::optional<QString> optionalText(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
  return QString::fromStdString(it->get<std::string>());
}

// A real number is kept, an integer becomes real, any other kind reads as 1.0.
std::optional<double> logoRatio(const Json& object) {
  const auto it = object.find("logo_ratio");
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  return 1.0;
}

}  // namespace

void applyConfigAnswer(const QVariant& answer, EKycStepOneNotifier& stepOne) {
  try {
    appLog(QStringLiteral("SET-CONFIG result ") + describeHostArgument(answer));
    if (answer.typeId() != QMetaType::QString) throw std::invalid_argument("the answer is not a text");
    const Json object = Json::parse(answer.toString().toStdString());
    if (!object.is_object()) throw std::invalid_argument("the answer is not a JSON object");

    const auto partnerCode = optionalText(object, "partner_code");
    const auto color = optionalText(object, "color");
    const auto deviceType = optionalText(object, "device_type");
    const auto logo = optionalText(object, "logo");
    const auto referralCode = optionalText(object, "referral_code");
    const auto campaignId = optionalText(object, "campaign_id");
    const auto env = optionalText(object, "env");
    const auto ratio = logoRatio(object);

    stepOne.setPartnerCode(partnerCode.value_or(QString()));
    AppConfig::instance().setConfig(logo, color, deviceType, partnerCode, referralCode, campaignId, ratio, env);
  } catch (const std::exception& error) {
    appLog(QStringLiteral("SET-CONFIG error: ") + QString::fromUtf8(error.what()));
  }
}

QCoro::Task<bool> getConfig(QPointer<EKycStepOneNotifier> stepOne) {
  appLog(QString::fromLatin1("EKYC SET-CONFIG start version ") + QString::fromUtf8(build_config::kModuleVersion));
  const HostReply reply = co_await HostChannels::requestConfig();
  if (!reply.isValue() || !stepOne) co_return false;
  applyConfigAnswer(reply.value, *stepOne);
  co_return true;
}

}  // namespace ekyc
