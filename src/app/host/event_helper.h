#pragma once

#include <QList>
#include <QString>

namespace ekyc {

struct EventKeyValue {
  QString key;
  QString value;
};

// Analytics events to the host: the argument is a small JSON text
// {"dataArray": [{"<key>": "<value>"},...]}; keys and values are escaped as JSON requires.
class EventHelper {
 public:
  static void registerEventOnly(const QString& name);
  // Sends an empty list unless both key and value are non-empty.
  static void registerEvent(const QString& name, const QString& key, const QString& value);
  static void registerEvents(const QString& name, const QList<EventKeyValue>& items);

  // The argument text the calls above send.
  static QString buildEventText(const QList<EventKeyValue>& items);

 private:
  static void send(const QString& name, const QString& text);
};

}  // namespace ekyc
