# -DKALTRIX_SANITIZE=ON builds everything with AddressSanitizer and UBSan:
# the test configuration for memory faults and undefined behaviour.
option(KALTRIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KALTRIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
