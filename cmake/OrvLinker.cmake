# Linking the test executables is a large share of a clean build: take the
# fastest linker the toolchain has (mold, then lld), else the default.
set(ORV_LINKER "auto" CACHE STRING "Linker for gcc/clang: auto, mold, lld or default")
if(NOT MSVC AND NOT ORV_LINKER STREQUAL "default")
  set(orv_linker_choice "")
  if(ORV_LINKER STREQUAL "auto")
    find_program(ORV_MOLD mold)
    find_program(ORV_LLD ld.lld)
    if(ORV_MOLD)
      set(orv_linker_choice mold)
    elseif(ORV_LLD)
      set(orv_linker_choice lld)
    endif()
  else()
    set(orv_linker_choice ${ORV_LINKER})
  endif()
  if(orv_linker_choice)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=${orv_linker_choice})
    check_cxx_source_compiles("int main() { return 0; }" ORV_LINKER_${orv_linker_choice}_WORKS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(ORV_LINKER_${orv_linker_choice}_WORKS)
      add_link_options(-fuse-ld=${orv_linker_choice})
      message(STATUS "Linker: ${orv_linker_choice}")
    endif()
  endif()
endif()

# The dynamic loader looks every symbol up library by library in the order the
# executable names them, and nearly all of them (ours and the Qt modules') are
# defined in the C and C++ runtimes and Qt's core three. Naming those first cut
# the client's lookups before main by a fifth (6M instructions, ~2 ms a launch).
# The compiler driver still adds the runtimes at the end of the line, where
# their archive parts resolve.
function(orv_name_core_libraries_first target)
  # The sanitizers' runtime has to stay the first library named.
  if(MSVC OR APPLE OR WIN32 OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    return()
  endif()
  set(first "LINKER:--push-state,--no-as-needed")
  # By file: -lc and -lm name linker scripts, whose libraries are not
  # recorded where the script stands. Only the runtimes the compiler links.
  foreach(runtime c stdc++ m)
    if(NOT runtime IN_LIST CMAKE_CXX_IMPLICIT_LINK_LIBRARIES)
      continue()
    endif()
    find_file(ORV_RUNTIME_${runtime} lib${runtime}.so.6 PATHS ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES} NO_DEFAULT_PATH)
    if(ORV_RUNTIME_${runtime})
      list(APPEND first ${ORV_RUNTIME_${runtime}})
    endif()
  endforeach()
  foreach(qt Qt6::Core Qt6::Gui Qt6::Widgets)
    list(APPEND first "$<TARGET_LINKER_FILE:${qt}>")
  endforeach()
  list(APPEND first "LINKER:--pop-state")
  target_link_options(${target} BEFORE PRIVATE ${first})
endfunction()
