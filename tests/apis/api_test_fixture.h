#pragma once

#include "apis/api_error.h"
#include "apis/api_helper.h"
#include "app/app_data.h"
#include "components/toast_helper.h"
#include "log_capture.h"
#include "recording_server.h"
#include "run_task.h"
#include "shown_toast.h"
#include "ui_driver.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ekyc::testing {

// A file to upload, in a folder that goes with the test.
inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

// A fresh process pointed at a loopback recording server, with toasts and log lines captured.
class ApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProcessState();
    ApiHelper::setBaseUrlOverride(server.baseUrl());
    ToastHelper::setObserverForTest([this](const QString& message, bool error) { toasts.push_back({message, error}); });
  }
  void TearDown() override {
    ApiHelper::setBaseUrlOverride(std::nullopt);
    resetProcessState();
  }

  static void storeToken(const QString& token) {
    AppData::instance().setValue(QString::fromLatin1(AppData::kJwtKey), token);
  }

  template <class T>
  static T run(QCoro::Task<T> task) {
    return runTask(std::move(task));
  }

  // Runs the call, which must fail with ApiError; returns the error.
  template <class T>
  static ApiError runFailing(QCoro::Task<T> task) {
    try {
      runTask(std::move(task));
    } catch (const ApiError& error) {
      return error;
    }
    ADD_FAILURE() << "the call did not fail";
    return ApiError(ApiError::Kind::Transport, QString());
  }

  static ShownToast errorToast(const QString& message) { return {message, true}; }
  static ShownToast plainToast(const QString& message) { return {message, false}; }
  static QString genericError() { return QString::fromUtf8(ApiHelper::kGenericError); }

  RecordingServer server;
  LogCapture log;
  std::vector<ShownToast> toasts;
};

}  // namespace ekyc::testing
