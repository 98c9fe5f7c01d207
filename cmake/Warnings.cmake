# Project-wide warning set, applied per target through ekyc_warnings.
add_library(ekyc_warnings INTERFACE)
target_compile_options(ekyc_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>)
