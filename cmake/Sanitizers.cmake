# ASan + UBSan for the whole tree; UBSan findings abort so a test fails on them.
if(EKYC_SANITIZE)
  set(EKYC_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${EKYC_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, for the verification library's workers (the tsan preset builds only
# the library and its tests). It cannot be combined with ASan.
option(EKYC_TSAN "Build with ThreadSanitizer" OFF)
if(EKYC_TSAN)
  if(EKYC_SANITIZE)
    message(FATAL_ERROR "EKYC_TSAN and EKYC_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
