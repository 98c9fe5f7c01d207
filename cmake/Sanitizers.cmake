# ASan + UBSan for the whole tree; UBSan findings abort so a test fails on them.
if(EKYC_SANITIZE)
  set(EKYC_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${EKYC_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()
