// The C options as the module receives them, from hosts built against this header and
// against the first release's (a smaller struct without the later members).
#include "app/c_api/c_module.h"
#include "app/c_api/ekyc.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

void ignoreCall(void*, const char*, const char*, const char*, ekyc_host_call* call) {
  ekyc_host_call_not_implemented(call);
}
int noCameras(void*) { return 0; }

class COptionsTest : public ::testing::Test {
 protected:
  COptionsTest() {
    cameras.camera_count = noCameras;
    ekyc_options_init(&options);
    options.host_handler = ignoreCall;
    options.camera_adapter = &cameras;
  }
  ~COptionsTest() override { ekyc_module_end(module); }

  ekyc_camera_adapter cameras{};
  ekyc_options options{};
  ekyc_module* module = nullptr;
};

TEST_F(COptionsTest, BothInsetsReachTheScreens) {
  EXPECT_EQ(options.top_inset, 0);
  options.top_inset = 44;
  options.bottom_inset = 34;
  ASSERT_EQ(ekyc_module_create(&options, &module), EKYC_OK) << ekyc_last_error();
  EXPECT_EQ(module->module->safeArea().top(), 44);
  EXPECT_EQ(module->module->safeArea().bottom(), 34);
  EXPECT_EQ(module->module->topInset(), 44);
}

// A host of the first release knows nothing past allow_cleartext: whatever lies there in its
// memory is not read.
TEST_F(COptionsTest, AHostOfTheFirstReleaseGetsNoTopInset) {
  options.struct_size = EKYC_OPTIONS_MIN_SIZE;
  options.top_inset = 99;  // not in that host's struct
  options.bottom_inset = 34;
  ASSERT_EQ(ekyc_module_create(&options, &module), EKYC_OK) << ekyc_last_error();
  EXPECT_EQ(module->module->safeArea().top(), 0);
  EXPECT_EQ(module->module->safeArea().bottom(), 34);
}

TEST_F(COptionsTest, RefusesSizesAndInsetsItCannotUse) {
  struct Case {
    const char* name;
    void (*spoil)(ekyc_options&);
  };
  const Case cases[] = {
      {"smaller than the first release", [](ekyc_options& o) { o.struct_size = EKYC_OPTIONS_MIN_SIZE - 1; }},
      {"larger than this release", [](ekyc_options& o) { o.struct_size = sizeof(ekyc_options) + 8; }},
      {"negative top inset", [](ekyc_options& o) { o.top_inset = -1; }},
      {"bottom inset not a number", [](ekyc_options& o) { o.bottom_inset = std::numeric_limits<double>::quiet_NaN(); }},
      {"infinite top inset", [](ekyc_options& o) { o.top_inset = std::numeric_limits<double>::infinity(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ekyc_options spoilt = options;
    c.spoil(spoilt);
    EXPECT_EQ(ekyc_module_create(&spoilt, &module), EKYC_INVALID_ARGUMENT);
    EXPECT_EQ(module, nullptr);
    EXPECT_STRNE(ekyc_last_error(), "");
  }
}

}  // namespace
