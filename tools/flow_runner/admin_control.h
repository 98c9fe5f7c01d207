#pragma once

#include <QByteArray>
#include <QString>

namespace ekyc::flow {

// The reference backend's loopback admin paths (it must run with --admin). Each returns
// false when the backend did not take the request.

// Puts the applicant with this ID number at a step, as a resumed application stands.
bool moveLead(const QString& backendUrl, const QString& pid, const QString& lastStep,
              const QString& type = QStringLiteral("NORMAL"));
// Sets one fault rule: `rule` is the JSON the admin path takes ({"path", "action", ...}).
bool setBackendScenario(const QString& backendUrl, const QByteArray& rule);
bool clearBackendScenarios(const QString& backendUrl);

}  // namespace ekyc::flow
