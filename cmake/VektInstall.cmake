# Installation: the public headers, every library the deliverables link, vekt-render,
# a CMake package (find_package(Vekt)) and pkg-config files.
#
# The libraries are found by walking the link dependencies of the three
# deliverables, so a folder library added anywhere is installed without an
# edit here. Included once at the end of the top-level CMakeLists, when every
# target exists.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VEKT_DELIVERABLES vekt_common vekt_windows vekt_crossplatform)
set(VEKT_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/vekt)
set(VEKT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vekt)

# The direct link dependencies of a target, without generator expressions
# other than $<LINK_ONLY:...> (unwrapped).
function(_vekt_link_deps target out)
  get_target_property(_type ${target} TYPE)
  set(_deps)
  if(NOT _type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(_link ${target} LINK_LIBRARIES)
    if(_link)
      list(APPEND _deps ${_link})
    endif()
  endif()
  get_target_property(_iface ${target} INTERFACE_LINK_LIBRARIES)
  if(_iface)
    list(APPEND _deps ${_iface})
  endif()
  set(_clean)
  foreach(_dep IN LISTS _deps)
    if(_dep MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(_dep "${CMAKE_MATCH_1}")
    endif()
    if(NOT _dep MATCHES "\\$<")
      list(APPEND _clean "${_dep}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _clean)
  set(${out} "${_clean}" PARENT_SCOPE)
endfunction()

# The pkg-config modules behind each PkgConfig::PREFIX target the libraries
# link, as their folders' pkg_check_modules calls name them. The package's
# users find the same modules (CMake package and .pc files alike).
set(VEKT_PKG_CONFIG_MODULES
  CAIRO:cairo
  GDI_CAIRO:cairo,cairo-pdf
  LIBPNG:libpng
  FONTCONFIG:fontconfig
  FREETYPE:freetype2
  HARFBUZZ:harfbuzz
  WOFF2DEC:libwoff2dec
  VCL_CAIRO:cairo,cairo-ft,fontconfig)

function(_vekt_pkg_config_modules prefix out)
  foreach(_entry IN LISTS VEKT_PKG_CONFIG_MODULES)
    if(_entry MATCHES "^${prefix}:(.+)$")
      string(REPLACE "," ";" _modules "${CMAKE_MATCH_1}")
      set(${out} "${_modules}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "PkgConfig::${prefix} is linked by the libraries but not listed in "
                      "VEKT_PKG_CONFIG_MODULES (cmake/VektInstall.cmake)")
endfunction()

# Depth-first walk: our libraries in post-order (each after what it links)
# go to VEKT_WALK_TARGETS, everything else to VEKT_WALK_EXTERNAL.
function(_vekt_walk target)
  get_property(_seen GLOBAL PROPERTY VEKT_WALK_SEEN)
  if("${target}" IN_LIST _seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY VEKT_WALK_SEEN "${target}")
  if(TARGET ${target})
    get_target_property(_imported ${target} IMPORTED)
  endif()
  if(NOT TARGET ${target} OR _imported OR NOT target MATCHES "^vekt_")
    set_property(GLOBAL APPEND PROPERTY VEKT_WALK_EXTERNAL "${target}")
    return()
  endif()
  _vekt_link_deps(${target} _deps)
  foreach(_dep IN LISTS _deps)
    _vekt_walk("${_dep}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VEKT_WALK_TARGETS "${target}")
endfunction()

foreach(_deliverable IN LISTS VEKT_DELIVERABLES)
  _vekt_walk(${_deliverable})
endforeach()
get_property(VEKT_INSTALL_TARGETS GLOBAL PROPERTY VEKT_WALK_TARGETS)
get_property(VEKT_EXTERNAL_DEPS GLOBAL PROPERTY VEKT_WALK_EXTERNAL)

# Targets include the source root for "Common/..." style includes; the
# installed ones find the same paths under include/vekt.
foreach(_target IN LISTS VEKT_INSTALL_TARGETS)
  get_target_property(_dirs ${_target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT _dirs)
    continue()
  endif()
  set(_fixed)
  foreach(_dir IN LISTS _dirs)
    if(_dir MATCHES "\\$<" OR NOT IS_ABSOLUTE "${_dir}")
      list(APPEND _fixed "${_dir}")
    else()
      list(APPEND _fixed "$<BUILD_INTERFACE:${_dir}>")
    endif()
  endforeach()
  list(APPEND _fixed "$<INSTALL_INTERFACE:${VEKT_INSTALL_INCLUDEDIR}>")
  list(REMOVE_DUPLICATES _fixed)
  set_target_properties(${_target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_fixed}")
endforeach()

# A shared build links each deliverable's own folder libraries, whole, into
# libvekt_common.so, libvekt_windows.so and libvekt_crossplatform.so (the
# widget sets on top of the engine) and installs only those. They export the
# library's namespace and nothing else (cmake/vekt.map).
function(_vekt_static_closure deliverable out)
  set_property(GLOBAL PROPERTY VEKT_WALK_SEEN "")
  set_property(GLOBAL PROPERTY VEKT_WALK_TARGETS "")
  set_property(GLOBAL PROPERTY VEKT_WALK_EXTERNAL "")
  _vekt_walk(${deliverable})
  get_property(_targets GLOBAL PROPERTY VEKT_WALK_TARGETS)
  set(_static)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "STATIC_LIBRARY")
      list(APPEND _static ${_target})
    endif()
  endforeach()
  set(${out} "${_static}" PARENT_SCOPE)
endfunction()

# Imported targets of the system libraries live in the folder that found
# them; this makes the same target here.
function(_vekt_import_external dep)
  if(TARGET ${dep})
    return()
  endif()
  if(dep MATCHES "^PkgConfig::(.+)$")
    set(_prefix ${CMAKE_MATCH_1})
    _vekt_pkg_config_modules(${_prefix} _modules)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(${_prefix} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${_modules})
  elseif(dep MATCHES "^([A-Za-z0-9_]+)::")
    find_package(${CMAKE_MATCH_1} REQUIRED)
  endif()
endfunction()

if(BUILD_SHARED_LIBS)
  set(_empty ${PROJECT_BINARY_DIR}/VektPackage/empty.cpp)
  if(NOT EXISTS ${_empty})
    file(WRITE ${_empty} "// The shared deliverables are made of whole static libraries.\n")
  endif()
  _vekt_static_closure(vekt_common _common_parts)
  set(VEKT_EXPORTED_TARGETS)
  foreach(_deliverable IN LISTS VEKT_DELIVERABLES)
    _vekt_static_closure(${_deliverable} _parts)
    set(_shared ${_deliverable}_shared)
    add_library(${_shared} SHARED ${_empty})
    set_target_properties(${_shared} PROPERTIES OUTPUT_NAME ${_deliverable} EXPORT_NAME ${_deliverable})
    if(NOT _deliverable STREQUAL "vekt_common")
      list(REMOVE_ITEM _parts ${_common_parts})
    endif()
    # The archives by file, whole (linking their targets would bring the
    # engine's archives into the widget sets again), and what they use of
    # the system, found again here as the package's users find it.
    set(_whole)
    foreach(_part IN LISTS _parts)
      list(APPEND _whole "$<TARGET_FILE:${_part}>")
    endforeach()
    add_dependencies(${_shared} ${_parts})
    get_property(_external GLOBAL PROPERTY VEKT_WALK_EXTERNAL)
    foreach(_dep IN LISTS _external)
      _vekt_import_external(${_dep})
    endforeach()
    target_link_libraries(${_shared} PRIVATE -Wl,--whole-archive ${_whole} -Wl,--no-whole-archive)
    # After the archives: the linker drops a shared library that nothing
    # before it needs.
    if(NOT _deliverable STREQUAL "vekt_common")
      target_link_libraries(${_shared} PUBLIC vekt_common_shared)
    endif()
    target_link_libraries(${_shared} PRIVATE ${_external})
    target_link_options(${_shared} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/vekt.map -Wl,--no-undefined)
    set_property(TARGET ${_shared} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/vekt.map)
    target_include_directories(${_shared} INTERFACE
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${VEKT_INSTALL_INCLUDEDIR}>)
    list(APPEND VEKT_EXPORTED_TARGETS ${_shared})
  endforeach()
else()
  set(VEKT_EXPORTED_TARGETS ${VEKT_INSTALL_TARGETS})
endif()

install(TARGETS ${VEKT_EXPORTED_TARGETS} EXPORT VektTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vekt-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT VektTargets NAMESPACE Vekt:: DESTINATION ${VEKT_INSTALL_CMAKEDIR})

# The public headers: those a program includes to set up a widget set, load
# a document and draw it (tests/consumer and vekt-render are two such
# programs), and every header they include in turn. The closure is found
# again whenever one of these headers changes.
set(VEKT_PUBLIC_HEADERS
  Common/Package.h
  windows/Package.h
  crossplatform/Package.h
  Common/Core/Exceptions.h
  Common/Core/IntfRender.h
  Common/Core/IntfRoot.h
  Common/Core/StringParser.h
  Common/Elements/RenderToContext.h
  Common/Elements/Root.h
  Common/Render/Bitmap.h
  Common/Xml/SaxParser.h
  platform/rtl/Exception.h
  platform/rtl/Stream.h
  platform/xml/XMLDoc.h
  windows/FontDWrite/TextLayoutDWrite.h
  windows/Render/ContextD2DWic.h
  windows/Render/PathDataD2D.h
  windows/ElementsVCL/ElementsVCL.h
  windows/RenderingVCL/RenderingVCL.h)

function(_vekt_header_closure out)
  set(_pending ${ARGN})
  set(_closure)
  while(_pending)
    list(POP_FRONT _pending _header)
    if(_header IN_LIST _closure)
      continue()
    endif()
    set(_file ${PROJECT_SOURCE_DIR}/${_header})
    if(NOT EXISTS ${_file})
      message(FATAL_ERROR "Public header ${_header} does not exist")
    endif()
    list(APPEND _closure ${_header})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
    file(STRINGS ${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_line IN LISTS _lines)
      if(_line MATCHES "\"([^\"]+)\"")
        list(APPEND _pending ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_closure} PARENT_SCOPE)
endfunction()

_vekt_header_closure(_headers ${VEKT_PUBLIC_HEADERS})
foreach(_header IN LISTS _headers)
  get_filename_component(_dir ${_header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${_header} DESTINATION ${VEKT_INSTALL_INCLUDEDIR}/${_dir})
endforeach()

# What the package needs of the system: each imported target the libraries
# name is made again by the consumer, the way this build made it.
set(VEKT_FIND_DEPENDENCIES "")
foreach(_dep IN LISTS VEKT_EXTERNAL_DEPS)
  if(_dep MATCHES "^PkgConfig::(.+)$")
    set(_prefix ${CMAKE_MATCH_1})
    _vekt_pkg_config_modules(${_prefix} _modules)
    string(JOIN " " _modules ${_modules})
    string(APPEND VEKT_FIND_DEPENDENCIES
      "find_dependency(PkgConfig)\n"
      "if(NOT TARGET ${_dep})\n  pkg_check_modules(${_prefix} REQUIRED QUIET IMPORTED_TARGET ${_modules})\nendif()\n")
  elseif(_dep MATCHES "^([A-Za-z0-9_]+)::")
    string(APPEND VEKT_FIND_DEPENDENCIES "find_dependency(${CMAKE_MATCH_1})\n")
  endif()
endforeach()

# The same for pkg-config users: modules to require, or flags to link.
function(_vekt_pc_external dep requires_var libs_var)
  set(_requires ${${requires_var}})
  set(_libs ${${libs_var}})
  if(dep MATCHES "^PkgConfig::(.+)$")
    _vekt_pkg_config_modules(${CMAKE_MATCH_1} _modules)
    list(APPEND _requires ${_modules})
  elseif(dep MATCHES "^([A-Za-z0-9_]+)::")
    # The package's own imported target tells what to link.
    set(_package ${CMAKE_MATCH_1})
    find_package(${_package} QUIET)
    set(_files)
    if(TARGET ${dep})
      foreach(_property IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE INTERFACE_LINK_LIBRARIES)
        get_target_property(_value ${dep} ${_property})
        if(_value)
          list(APPEND _files ${_value})
        endif()
      endforeach()
    endif()
    foreach(_file IN LISTS _files)
      if(_file MATCHES "^-")
        list(APPEND _libs "${_file}")
      elseif(_file MATCHES "/lib([^/]+)\\.(so|a)[.0-9]*$")
        list(APPEND _libs "-l${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(_package STREQUAL "Threads")
      list(APPEND _libs "-pthread")
    endif()
  elseif(dep MATCHES "^-")
    list(APPEND _libs "${dep}")
  else()
    list(APPEND _libs "-l${dep}")
  endif()
  list(REMOVE_DUPLICATES _requires)
  list(REMOVE_DUPLICATES _libs)
  set(${requires_var} "${_requires}" PARENT_SCOPE)
  set(${libs_var} "${_libs}" PARENT_SCOPE)
endfunction()

set(_config_dir ${PROJECT_BINARY_DIR}/VektPackage)
# Shared libraries bring their own dependencies.
set(_config_dependencies "${VEKT_FIND_DEPENDENCIES}")
if(BUILD_SHARED_LIBS)
  set(_config_dependencies "")
endif()
file(WRITE ${_config_dir}/VektConfig.cmake
  "# find_package(Vekt): imported targets Vekt::vekt_common (the engine),\n"
  "# Vekt::vekt_windows and Vekt::vekt_crossplatform (the widget sets).\n"
  "include(CMakeFindDependencyMacro)\n"
  "${_config_dependencies}"
  "include(\${CMAKE_CURRENT_LIST_DIR}/VektTargets.cmake)\n")
write_basic_package_version_file(${_config_dir}/VektConfigVersion.cmake
  VERSION 0.1.0 COMPATIBILITY SameMinorVersion)
install(FILES ${_config_dir}/VektConfig.cmake ${_config_dir}/VektConfigVersion.cmake
  DESTINATION ${VEKT_INSTALL_CMAKEDIR})

# pkg-config: vekt (the engine), vekt-windows and vekt-crossplatform. Static
# archives are listed each after those that use them.
function(_vekt_pc_deps deliverable libs_var requires_var)
  set_property(GLOBAL PROPERTY VEKT_WALK_SEEN "")
  set_property(GLOBAL PROPERTY VEKT_WALK_TARGETS "")
  set_property(GLOBAL PROPERTY VEKT_WALK_EXTERNAL "")
  _vekt_walk(${deliverable})
  get_property(_order GLOBAL PROPERTY VEKT_WALK_TARGETS)
  get_property(_external GLOBAL PROPERTY VEKT_WALK_EXTERNAL)
  list(REVERSE _order)
  set(_libs)
  foreach(_target IN LISTS _order)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND _libs "-l${_target}")
    endif()
  endforeach()
  set(_requires)
  foreach(_dep IN LISTS _external)
    _vekt_pc_external(${_dep} _requires _libs)
  endforeach()
  string(JOIN " " _libs ${_libs})
  string(JOIN " " _requires ${_requires})
  set(${libs_var} "${_libs}" PARENT_SCOPE)
  set(${requires_var} "${_requires}" PARENT_SCOPE)
endfunction()

# The files find the prefix from where they lie, so an install under any
# --prefix works.
file(RELATIVE_PATH _pc_up /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
foreach(_pc vekt:vekt_common vekt-windows:vekt_windows vekt-crossplatform:vekt_crossplatform)
  string(REPLACE ":" ";" _pair ${_pc})
  list(GET _pair 0 _name)
  list(GET _pair 1 _deliverable)
  _vekt_pc_deps(${_deliverable} _libs _requires)
  set(_requires_field "Requires")
  if(BUILD_SHARED_LIBS)
    set(_libs "-l${_deliverable}")
    if(NOT _deliverable STREQUAL "vekt_common")
      string(APPEND _libs " -lvekt_common")
    endif()
    set(_requires_field "Requires.private")
  endif()
  file(WRITE ${_config_dir}/${_name}.pc
    "prefix=\${pcfiledir}/${_pc_up}\n"
    "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n"
    "includedir=\${prefix}/${VEKT_INSTALL_INCLUDEDIR}\n\n"
    "Name: ${_name}\n"
    "Description: Vekt SVG library (${_deliverable})\n"
    "Version: 0.1.0\n"
    "${_requires_field}: ${_requires}\n"
    "Cflags: -I\${includedir} -std=c++20\n"
    "Libs: -L\${libdir} ${_libs}\n")
  install(FILES ${_config_dir}/${_name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
