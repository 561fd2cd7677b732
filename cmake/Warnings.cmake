# Compiler warnings of every target built here (the program, its libraries,
# the tests, the tools and the bench), for GCC and Clang, in one place.
#
#   -Wall -Wextra -Wpedantic   the usual set and strict ISO C++
#   -Wshadow                   a name that hides another (a member, a parameter)
#   -Wconversion               a conversion that may change a value (qsizetype
#                              to int, double to int, qint64 to int): an
#                              intended narrowing is written as a cast
#
# Left out, with the reason:
#   -Wsign-conversion          not part of -Wconversion in C++; Qt's signed
#                              sizes meet the standard library's unsigned ones
#                              in every loop over both, and casting them all
#                              would hide the conversions -Wconversion finds.
#   -Wold-style-cast, -Wuseless-cast, -Weffc++
#                              style rather than faults; Qt's own macros break
#                              them.
#
# Third-party headers (Qt through its imported targets, SimpleIni, curl,
# libsodium, libxlsxwriter) are included as system headers: their warnings do
# not count.
#
# OLMU_WERROR turns every warning into an error (the continuous integration,
# scripts/test.sh); off by default so that a newer compiler's new warning does
# not stop a user's build.
option(OLMU_WARNINGS "Build with the compiler warnings of cmake/Warnings.cmake" ON)
option(OLMU_WERROR "Treat compiler warnings as errors" OFF)

if(OLMU_WARNINGS AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wpedantic;-Wshadow;-Wconversion>")
  if(OLMU_WERROR)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Werror>")
  endif()
endif()
