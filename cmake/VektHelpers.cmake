# A shared build (-DBUILD_SHARED_LIBS=ON) still builds every folder as a
# static library, position independent, and links them into one shared
# library per deliverable (cmake/VektInstall.cmake).
if(BUILD_SHARED_LIBS)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

# The folder beside the repository that holds the reference suite and its
# fonts (testdata/); tests that need it skip, or fail in CI, without it.
set(VEKT_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" CACHE PATH "Folder holding the reference suite (testdata/)")

# Each source folder builds one static library from the .cpp files it holds,
# so adding a unit never needs a CMake edit.
function(vekt_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test executable per folder of tests/, from every .cpp in it. MAIN names
# a library with the program's main (default: GoogleTest's own).
function(vekt_folder_tests name)
  cmake_parse_arguments(ARG "" "MAIN" "DEPS;LABELS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest ${ARG_MAIN})
  target_compile_definitions(${name} PRIVATE
    VEKT_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    VEKT_SHARED_DIR="${VEKT_SHARED_DIR}")
  # Parameterised tests are named by their index or generator: printing the
  # parameters gives names hundreds of characters long that ctest pads every
  # line to.
  set(_properties TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND _properties LABELS "${ARG_LABELS}")
  endif()
  if("x11" IN_LIST ARG_LABELS)
    # Window tests share one X server and put their windows at the same place;
    # a window uncovered when another test's window goes is repainted with
    # its background (no backing store), so what it shows is read back wrong.
    list(APPEND _properties RESOURCE_LOCK x11-display)
  endif()
  if(VEKT_SANITIZE)
    # Leaks inside system libraries (fontconfig keeps the name of a config
    # file that uses relative font folders) are not ours to fix.
    list(APPEND _properties ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES ${_properties})
endfunction()

# Lets a program supply an imported library's functions itself: a target that
# sets PROPERTY does not link the library (it defines and binds the functions
# it calls); every other target links the library as found.
function(vekt_links_unless imported property)
  set(_set "$<BOOL:$<TARGET_PROPERTY:${property}>>")
  get_target_property(_own ${imported} INTERFACE_LINK_LIBRARIES)
  set(_links)
  foreach(_item IN LISTS _own)
    list(APPEND _links "$<$<NOT:${_set}>:${_item}>")
  endforeach()
  set_property(TARGET ${imported} PROPERTY INTERFACE_LINK_LIBRARIES "${_links}")
endfunction()
