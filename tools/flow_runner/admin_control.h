#pragma once

#include <QByteArray>
#include <QString>

namespace ekyc::flow {

// Posts a JSON body; the reply body, or an empty one when the request failed (no reply, or a
// status other than 2xx).
QByteArray postJson(const QString& url, const QByteArray& body);

// The reference backend's loopback admin paths (it must run with --admin). Each returns
// false when the backend did not take the request.

// Puts the applicant with this ID number at a step, as a resumed application stands.
bool moveLead(const QString& backendUrl, const QString& pid, const QString& lastStep,
              const QString& type = QStringLiteral("NORMAL"));
// Sets one fault rule: `rule` is the JSON the admin path takes ({"path", "action", ...}).
bool setBackendScenario(const QString& backendUrl, const QByteArray& rule);
bool clearBackendScenarios(const QString& backendUrl);

}  // namespace ekyc::flow
