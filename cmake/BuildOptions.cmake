# Checked builds: HYX_SANITIZE adds AddressSanitizer and UndefinedBehaviorSanitizer to every
# target configured after this file; HYX_WERROR makes compiler warnings errors.
option(HYX_SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)
option(HYX_WERROR "Treat compiler warnings as errors" OFF)
option(HYX_HARDEN "Build hardened: stack protector, fortified libc calls, full RELRO" ON)

if(HYX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(HYX_WERROR)
  add_compile_options(-Werror)
endif()

# The hardening Debian builds its packages with. Fortified calls need optimisation, and the
# sanitizers and the fuzzer check memory themselves, so those builds go without them.
if(HYX_HARDEN AND NOT HYX_SANITIZE AND NOT HYX_FUZZ)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat
    -Werror=format-security
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    add_compile_options(-fcf-protection)
  endif()
  # Position-independent executables are the compiler's default on Debian; setting them here
  # would compile the static libraries as -fPIC, which inlines less.
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# The builder's folders stay out of the programs: file names in messages and debug
# information are relative to the source tree (and the build tree).
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
  -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
