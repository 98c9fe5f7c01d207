#include "contract_check.h"

#include "apis/models/response/capture_back_response_model.h"
#include "apis/models/response/capture_front_response_model.h"
#include "apis/models/response/card_info_response_model.h"
#include "apis/models/response/dao_response_model.h"
#include "apis/models/response/finish_response_model.h"
#include "apis/models/response/lead_info_response_model.h"
#include "apis/models/response/lead_info_response_model_41.h"
#include "apis/models/response/province_response_model.h"
#include "apis/models/response/search_special_account_response_model.h"
#include "apis/models/response/select_account_response_model.h"
#include "apis/models/response/step_one_confirm_otp_response_model.h"
#include "apis/models/response/step_one_response_model.h"

#include <functional>
#include <type_traits>

namespace ekyc::flow {
namespace {

namespace jf = json_fields;
using Json = jf::Json;

template <class>
struct ListRule : std::false_type {};
template <class T>
struct ListRule<jf::List<T>> : std::true_type {
  using Item = T;
};
template <class>
struct ObjectRule : std::false_type {};
template <class T, bool required>
struct ObjectRule<jf::Object<T, required>> : std::true_type {
  using Record = T;
  static constexpr bool kRequired = required;
};

class Checker {
 public:
  Checker(QString endpoint, std::vector<ContractDeviation>& out) : _endpoint(std::move(endpoint)), _out(out) {}

  void add(const QString& member, const QString& problem) { _out.push_back({_endpoint, member, problem}); }

  static QString kindOf(const Json& value) { return QString::fromLatin1(value.type_name()); }
  void wrongKind(const QString& member, const Json& value, const char* expected) {
    add(member, QStringLiteral("is %1, not %2").arg(kindOf(value), QString::fromLatin1(expected)));
  }

  // Every field of the record; `top` marks the reply's own level, where the envelope lives.
  template <class Record>
  void record(const Json& object, const QString& prefix, bool top, bool envelopeOnly = false) {
    std::apply([&](const auto&... field) { (member(object, prefix, field, top, envelopeOnly), ...); },
               Record::fields());
  }

 private:
  template <class Owner, class Member, class Rule>
  void member(const Json& object, const QString& prefix, const jf::Field<Owner, Member, Rule>& field, bool top,
              bool envelopeOnly) {
    constexpr bool kEnvelope = std::is_same_v<Owner, ResponseEnvelope>;
    if (envelopeOnly && !kEnvelope) return;
    const QString name = prefix + QString::fromLatin1(field.key);
    const Json* value = jf::valueOf(object, field.key);
    if (!value) {
      if constexpr (std::is_same_v<Rule, jf::RequiredText>) {
        add(name, QStringLiteral("missing (the record needs it)"));
      } else if constexpr (ObjectRule<Rule>::value) {
        if (ObjectRule<Rule>::kRequired) add(name, QStringLiteral("missing (the record needs it)"));
      } else if (kEnvelope && top) {
        add(name, QStringLiteral("missing (every reply begins with the envelope)"));
      }
      return;
    }
    check(name, *value, field.rule);
    if constexpr (kEnvelope) {
      if (top && std::string_view(field.key) == "status" && value->is_string() && *value != "SUCCESS" && *value != "FAIL") {
        add(name, QStringLiteral("is neither \"SUCCESS\" nor \"FAIL\""));
      }
    }
  }

  template <class Rule>
  void check(const QString& name, const Json& value, const Rule&) {
    if constexpr (std::is_same_v<Rule, jf::Text> || std::is_same_v<Rule, jf::RequiredText>) {
      if (!value.is_string()) wrongKind(name, value, "a text");
    } else if constexpr (std::is_same_v<Rule, jf::Bool> || std::is_same_v<Rule, jf::OptionalBool>) {
      if (!value.is_boolean()) wrongKind(name, value, "a boolean");
    } else if constexpr (std::is_same_v<Rule, jf::Integer>) {
      if (!value.is_number_integer()) wrongKind(name, value, "an integer");
    } else if constexpr (std::is_same_v<Rule, jf::Real>) {
      if (!value.is_number()) wrongKind(name, value, "a number");
    } else if constexpr (std::is_same_v<Rule, jf::TextList>) {
      if (!value.is_array()) return wrongKind(name, value, "a list");
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string()) wrongKind(QStringLiteral("%1[%2]").arg(name).arg(i), value[i], "a text");
      }
    } else if constexpr (std::is_same_v<Rule, jf::AnyList>) {
      if (!value.is_array()) wrongKind(name, value, "a list");
    } else if constexpr (ListRule<Rule>::value) {
      if (!value.is_array()) return wrongKind(name, value, "a list");
      for (std::size_t i = 0; i < value.size(); ++i) {
        const QString item = QStringLiteral("%1[%2]").arg(name).arg(i);
        if (!value[i].is_object()) {
          wrongKind(item, value[i], "an object");
        } else {
          record<typename ListRule<Rule>::Item>(value[i], item + QLatin1Char('.'), false);
        }
      }
    } else if constexpr (ObjectRule<Rule>::value) {
      if (!value.is_object()) return wrongKind(name, value, "an object");
      record<typename ObjectRule<Rule>::Record>(value, name + QLatin1Char('.'), false);
    } else {
      static_assert(!sizeof(Rule), "a reading rule the contract check does not know");
    }
  }

  QString _endpoint;
  std::vector<ContractDeviation>& _out;
};

using RecordCheck = std::function<void(Checker&, const Json&, bool envelopeOnly)>;

template <class Record>
RecordCheck recordCheck() {
  return [](Checker& checker, const Json& json, bool envelopeOnly) {
    checker.record<Record>(json, QString(), true, envelopeOnly);
  };
}

struct Endpoint {
  const char* path;
  RecordCheck check;
  bool readWhateverStatus = false;  // the uploads: read as their record at any status
};

// Every endpoint the module calls, with the record it reads the reply as.
const std::vector<Endpoint>& endpoints() {
  static const std::vector<Endpoint> table{
      {"user-api/lead-auth/public/api/register", recordCheck<StepOneResponseModel>()},
      {"user-api/lead-auth/public/api/update-phone", recordCheck<StepOneResponseModel>()},
      {"user-api/lead-auth/public/api/confirmOTP", recordCheck<StepOneConfirmOTPResponseModel>()},
      {"user-api/lead-auth/private/api/search/special-account", recordCheck<SearchSpecialAccountResponseModel>()},
      {"user-api/lead-auth/private/api/select/special-account", recordCheck<SelectAccountResponseModel>()},
      {"user-api/lead-auth/private/api/un-selected/special-account",
       recordCheck<StepTwoUnSelectSpecialAccountResponseModal>()},
      {"user-api/lead-auth/private/api/pid/front", recordCheck<CaptureFrontResponseModel>(), true},
      {"user-api/lead-auth/private/api/pid/back", recordCheck<CaptureBackResponseModel>(), true},
      {"user-api/lead-auth/private/api/pid/liveness", recordCheck<CaptureLivenessResponseModel>(), true},
      {"user-api/lead-auth/private/api/get-lead", recordCheck<LeadInfoResponseModel41>()},
      {"user-api/lead-auth/private/api/leadInfo", recordCheck<LeadInfoResponseModel>()},
      {"user-api/static/province/find-all", recordCheck<ProvinceResponseModel>()},
      {"user-api/lead-auth/private/api/cardInfo", recordCheck<CardInfoResponseModel>()},
      {"user-api/lead-auth/private/api/daoInfo", recordCheck<DAOResponseModel>()},
      {"user-api/lead-auth/private/api/additional/information", recordCheck<BaseResponseModel>()},
      {"user-api/lead-auth/private/api/stepFourSubmit", recordCheck<BaseResponseModel>()},
      {"user-api/lead-auth/private/api/registerOTP", recordCheck<StepOneResponseModel>()},
      {"user-api/lead-auth/private/api/confirmOTP", recordCheck<FinishResponseModel>()},
  };
  return table;
}

QString endpointOf(const QString& path) {
  QString endpoint = path.section(QLatin1Char('?'), 0, 0);
  while (endpoint.startsWith(QLatin1Char('/'))) endpoint.remove(0, 1);
  return endpoint;
}

}  // namespace

std::vector<ContractDeviation> checkReply(const QString& path, const ApiReply& reply, bool* known) {
  std::vector<ContractDeviation> deviations;
  const QString endpoint = endpointOf(path);
  const Endpoint* found = nullptr;
  for (const Endpoint& candidate : endpoints()) {
    if (endpoint == QLatin1String(candidate.path)) found = &candidate;
  }
  if (known) *known = found != nullptr;
  if (!found) return deviations;

  Checker checker(endpoint, deviations);
  const Json json = Json::parse(reply.body.constData(), reply.body.constData() + reply.body.size(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    checker.add(QString(), reply.body.isEmpty() ? QStringLiteral("the reply is empty, not a JSON object")
                                                : QStringLiteral("the reply is not a JSON object"));
    return deviations;
  }
  found->check(checker, json, reply.statusCode != 200 && !found->readWhateverStatus);
  return deviations;
}

}  // namespace ekyc::flow
