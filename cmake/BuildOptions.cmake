# Checked builds: HYX_SANITIZE adds AddressSanitizer and UndefinedBehaviorSanitizer to every
# target configured after this file; HYX_WERROR makes compiler warnings errors.
option(HYX_SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)
option(HYX_WERROR "Treat compiler warnings as errors" OFF)

if(HYX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(HYX_WERROR)
  add_compile_options(-Werror)
endif()
