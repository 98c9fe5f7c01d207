#include "event_helper.h"

#include "host_channels.h"
#include "../log.h"

#include <nlohmann/json.hpp>

namespace ekyc {
namespace {

// The JSON string literal of a text, quotes included; non-ASCII stays as UTF-8.
QString jsonString(const QString& text) {
  return QString::fromStdString(nlohmann::json(text.toStdString()).dump(-1, ' ', false,
                                                                        nlohmann::json::error_handler_t::replace));
}

}  // namespace

QString EventHelper::buildEventText(const QList<EventKeyValue>& items) {
  QStringList objects;
  objects.reserve(items.size());
  for (const auto& item : items) {
    objects << QStringLiteral("{%1: %2}").arg(jsonString(item.key), jsonString(item.value));
  }
  return QStringLiteral("{\"dataArray\": [%1]}").arg(objects.join(QLatin1Char(',')));
}

void EventHelper::registerEventOnly(const QString& name) { send(name, buildEventText({})); }

void EventHelper::registerEvent(const QString& name, const QString& key, const QString& value) {
  if (key.isEmpty() || value.isEmpty()) {
    send(name, buildEventText({}));
  } else {
    send(name, buildEventText({{key, value}}));
  }
}

void EventHelper::registerEvents(const QString& name, const QList<EventKeyValue>& items) {
  send(name, buildEventText(items));
}

void EventHelper::send(const QString& name, const QString& text) {
  appLog(QStringLiteral("LOG_EVENT ") + text);
  HostChannels::sendEvent(name, text);
}

}  // namespace ekyc
