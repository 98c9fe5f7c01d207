#include "c_module.h"

#include "../../apis/api_helper.h"
#include "c_errors.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <cmath>
#include <cstddef>

namespace ekyc::c_api {

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "ekyc";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* application = new QGuiApplication(argc, argv);  // lives as long as the process
  (void)application;
}

namespace {
bool isInset(double points) { return std::isfinite(points) && points >= 0; }
}  // namespace

ekyc_status checkScreenThread(const ekyc_module* module) {
  if (!module) return fail(EKYC_INVALID_ARGUMENT, "no module");
  if (QThread::currentThread() != module->screenThread) {
    return fail(EKYC_WRONG_THREAD, "called from a thread other than the one that created the module");
  }
  return EKYC_OK;
}

}  // namespace ekyc::c_api

using ekyc::c_api::checkScreenThread;
using ekyc::c_api::fail;
using ekyc::c_api::isInset;
using ekyc::c_api::succeed;

extern "C" const char* ekyc_version(void) { return EKYC_MODULE_VERSION; }

extern "C" void ekyc_options_init(ekyc_options* options) {
  if (!options) return;
  *options = ekyc_options{};
  options->struct_size = sizeof(ekyc_options);
  options->screen_width = 390;
  options->screen_height = 844;
}

extern "C" ekyc_status ekyc_module_create(const ekyc_options* options, ekyc_module** module) {
  if (!options || !module) return fail(EKYC_INVALID_ARGUMENT, "options and module must be given");
  *module = nullptr;
  if (options->struct_size < EKYC_OPTIONS_MIN_SIZE || options->struct_size > sizeof(ekyc_options)) {
    return fail(EKYC_INVALID_ARGUMENT, "options were not set up with ekyc_options_init");
  }
  // A host built against an earlier header has no top_inset in its struct: not read, 0.
  const bool hasTopInset = options->struct_size >= offsetof(ekyc_options, top_inset) + sizeof(double);
  const double topInset = hasTopInset ? options->top_inset : 0.0;
  if (!isInset(options->bottom_inset) || !isInset(topInset)) {
    return fail(EKYC_INVALID_ARGUMENT, "the insets must be numbers of points, not negative");
  }
  if (!options->host_handler) return fail(EKYC_INVALID_ARGUMENT, "a host handler is required");
  if (!options->camera_adapter) return fail(EKYC_INVALID_ARGUMENT, "a camera adapter is required");
  if (options->screen_width <= 0 || options->screen_height <= 0) {
    return fail(EKYC_INVALID_ARGUMENT, "the screen size must be positive");
  }
  ekyc::c_api::ensureApplication();
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
    return fail(EKYC_WRONG_THREAD, "the module must be made on the application's main thread");
  }

  auto made = std::make_unique<ekyc_module>();
  made->screenThread = QThread::currentThread();
  made->host = std::make_unique<ekyc::c_api::CHostBridge>(options->host_handler, options->host_user_data);
  made->cameras = std::make_unique<ekyc::c_api::CCameraFacility>(*options->camera_adapter);
  made->exitHandler = options->exit_handler;
  made->exitUserData = options->exit_user_data;

  ekyc::ModuleOptions moduleOptions;
  moduleOptions.host = made->host.get();
  moduleOptions.cameraFacility = made->cameras.get();
  moduleOptions.screenSize = QSize(options->screen_width, options->screen_height);
  moduleOptions.bottomInset = options->bottom_inset;
  moduleOptions.topInset = topInset;
  if (options->model_asset_root) moduleOptions.modelAssetRoot = QString::fromUtf8(options->model_asset_root);
  if (options->default_logo_url) moduleOptions.defaultLogoUrl = QString::fromUtf8(options->default_logo_url);
  if (options->ca_bundle_path) moduleOptions.caBundlePath = QString::fromUtf8(options->ca_bundle_path);
  if (options->pinned_public_key_count < 0 || (options->pinned_public_key_count > 0 && !options->pinned_public_keys)) {
    return fail(EKYC_INVALID_ARGUMENT, "pinned_public_keys must hold pinned_public_key_count keys");
  }
  for (int index = 0; index < options->pinned_public_key_count; ++index) {
    if (!options->pinned_public_keys[index]) return fail(EKYC_INVALID_ARGUMENT, "a pinned key is NULL");
    moduleOptions.pinnedPublicKeys << QString::fromUtf8(options->pinned_public_keys[index]);
  }
  moduleOptions.allowCleartext = options->allow_cleartext != 0;
  if (options->backend_base_url) ekyc::ApiHelper::setBaseUrlOverride(QString::fromUtf8(options->backend_base_url));
  made->module = std::make_unique<ekyc::EKycModule>(moduleOptions);
  ekyc_module* raw = made.get();
  QObject::connect(made->module.get(), &ekyc::EKycModule::flowExited, made->module.get(), [raw] {
    raw->exited = true;
    if (raw->exitHandler) raw->exitHandler(raw->exitUserData);
  });
  *module = made.release();
  return succeed();
}

extern "C" ekyc_status ekyc_module_start(ekyc_module* module) {
  if (const ekyc_status status = checkScreenThread(module); status != EKYC_OK) return status;
  if (module->started) return fail(EKYC_INVALID_STATE, "the module was started already");
  module->started = true;
  if (!module->module->start()) return fail(EKYC_START_FAILED, "the module's screens did not load");
  return succeed();
}

extern "C" ekyc_status ekyc_module_process_events(ekyc_module* module, int milliseconds) {
  if (const ekyc_status status = checkScreenThread(module); status != EKYC_OK) return status;
  if (milliseconds < 0) return fail(EKYC_INVALID_ARGUMENT, "milliseconds must not be negative");
  QCoreApplication::processEvents();
  if (milliseconds > 0) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return succeed();
}

extern "C" ekyc_status ekyc_module_run(ekyc_module* module) {
  if (const ekyc_status status = checkScreenThread(module); status != EKYC_OK) return status;
  if (!module->started) return fail(EKYC_INVALID_STATE, "the module was not started");
  QEventLoop loop;
  QObject::connect(module->module.get(), &ekyc::EKycModule::flowExited, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  if (!module->exited) loop.exec();
  return succeed();
}

extern "C" ekyc_status ekyc_module_end(ekyc_module* module) {
  if (!module) return succeed();
  if (const ekyc_status status = checkScreenThread(module); status != EKYC_OK) return status;
  // Let queued answers and deferred deletions run while everything they touch still lives.
  QCoreApplication::processEvents();
  module->automation.reset();
  module->module.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete module;
  return succeed();
}
