# SQLite and the phone library's chain are linked in from their archives where
# the system has them. Each shared library costs every launch its mapping and
# relocation before main (here some 7 ms for these eleven), and neither is
# needed before the first screen. Where an archive is missing, the shared
# library is linked as before.
find_package(SQLite3 REQUIRED)
find_library(ORV_SQLITE_ARCHIVE NAMES libsqlite3.a)
add_library(orv_sqlite INTERFACE)
if(ORV_SQLITE_ARCHIVE)
  target_link_libraries(orv_sqlite INTERFACE ${ORV_SQLITE_ARCHIVE} ${CMAKE_DL_LIBS} m)
  target_include_directories(orv_sqlite SYSTEM INTERFACE ${SQLite3_INCLUDE_DIRS})
else()
  target_link_libraries(orv_sqlite INTERFACE SQLite::SQLite3)
endif()

# libphonenumber built on protobuf's lite runtime and Abseil; ICU is linked
# shared, as Qt already loads it.
set(orv_phone_archive_names phonenumber protobuf-lite absl_raw_hash_set absl_hash absl_city absl_low_level_hash
    absl_strings absl_strings_internal absl_throw_delegate absl_raw_logging_internal)
set(orv_phone_archives "")
foreach(name IN LISTS orv_phone_archive_names)
  string(MAKE_C_IDENTIFIER "ORV_ARCHIVE_${name}" var)
  find_library(${var} NAMES lib${name}.a)
  if(NOT ${var})
    set(orv_phone_archives "")
    break()
  endif()
  list(APPEND orv_phone_archives ${${var}})
endforeach()
find_library(ORV_ICU_I18N NAMES icui18n)
find_library(ORV_ICU_UC NAMES icuuc)
find_path(PHONENUMBER_INCLUDE_DIR NAMES phonenumbers/phonenumberutil.h REQUIRED)
add_library(orv_phonenumber INTERFACE)
target_include_directories(orv_phonenumber SYSTEM INTERFACE ${PHONENUMBER_INCLUDE_DIR})
if(orv_phone_archives AND ORV_ICU_I18N AND ORV_ICU_UC)
  target_link_libraries(orv_phonenumber INTERFACE ${orv_phone_archives} ${ORV_ICU_I18N} ${ORV_ICU_UC})
else()
  find_library(PHONENUMBER_LIBRARY NAMES phonenumber REQUIRED)
  # The sanitizers' type checks reach the protobuf classes its headers derive
  # from, so protobuf is linked by name rather than only through libphonenumber.
  find_library(PROTOBUF_LIBRARY NAMES protobuf REQUIRED)
  target_link_libraries(orv_phonenumber INTERFACE ${PHONENUMBER_LIBRARY} ${PROTOBUF_LIBRARY})
endif()
