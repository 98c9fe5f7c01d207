#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace ekyc {

// Opens a web address outside the module (browser, store, document viewer).
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual bool canOpen(const QUrl& url) = 0;
  virtual bool open(const QUrl& url) = 0;

  // The module's opener; without one nothing can be opened.
  static void setShared(UrlOpener* opener);
  static UrlOpener* shared();
};

// Desktop and tests: remembers what it was asked to open and prints it.
class RecordingUrlOpener : public UrlOpener {
 public:
  explicit RecordingUrlOpener(bool canOpenEverything = true) : _canOpen(canOpenEverything) {}
  void setCanOpen(bool canOpen) { _canOpen = canOpen; }

  bool canOpen(const QUrl& url) override;
  bool open(const QUrl& url) override;
  const QList<QUrl>& opened() const { return _opened; }

 private:
  bool _canOpen;
  QList<QUrl> _opened;
};

}  // namespace ekyc
