// libFuzzer over the flow runner's scenario file reader, through its public read function: a
// file that is not a scenario must end in a message, never in a crash or an escaped exception.
#include "scenario.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString path = QDir::temp().filePath(QStringLiteral("scenario_reader_fuzzer_%1.json").arg(::getpid()));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  QString error;
  (void)ekyc::flow::readScenarioFile(path, &error);
  return 0;
}
