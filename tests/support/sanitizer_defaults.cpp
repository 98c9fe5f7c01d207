// Sanitizer settings built into every test binary, so a test behaves the same under
// ctest, from a shell or in a debugger.
extern "C" {

// The contract screen's web view runs Chromium (Qt WebEngine) in the process; its own
// allocator frees objects through a base type of another size, which is its design.
const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1:new_delete_type_mismatch=0"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Leaks inside system libraries that the project does not own. Qt 6.4's software scene
// graph keeps one texture (with its pixmap) alive past the window's end; Qt Multimedia's
// device list starts PulseAudio and GStreamer, which keep their process-wide state.
const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libdbus\n"
         "leak:libEGL\n"
         "leak:libGLX\n"
         "leak:libpulse\n"
         "leak:libgst\n"
         "leak:libglib-2.0\n"
         "leak:libQt6Quick.so\n"
         "leak:QPixmap::fromImage\n"
         "leak:QImageData::create\n"
         "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
         "leak:libQt6WebEngineCore.so\n"
         "leak:libqtwebview_webengine.so\n";
}

}  // extern "C"
