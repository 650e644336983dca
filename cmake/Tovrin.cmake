# One static library (and, for areas with screens or QML types, one QML module) per feature
# folder. Sources are picked up from the folder and its subfolders (models/, api/, ...) so adding
# a file needs no edit here.
#
#   tovrin_add_area(<name> [QML] [DEPENDS <areas>...] [LIBS <targets>...])
#
# creates target tovrin_<name>. With QML, the module URI is Tovrin.<Name> and its screens are
# the files in <folder>/qml/ and <folder>/qml/<Sub>/; each is reached at /Tovrin/<Name>/<File>.qml
# whichever subfolder holds it, so a screen can move between subfolders without its users noticing.
function(tovrin_add_area name)
  cmake_parse_arguments(ARG "QML" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target tovrin_${name})
  # Kept for the tests, which link one area with what it depends on.
  set_property(GLOBAL PROPERTY TOVRIN_AREA_DEPENDS_${name} ${ARG_DEPENDS})
  qt_add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC tovrin_${dep})
  endforeach()
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network ${ARG_LIBS})
  if(ARG_QML)
    string(SUBSTRING ${name} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${name} 1 -1 rest)
    set(uri Tovrin.${first}${rest})
    file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/qml/*.qml)
    file(GLOB res_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
      ${CMAKE_CURRENT_SOURCE_DIR}/resources/*)
    set(qml_bases)
    foreach(f IN LISTS qml_files)
      get_filename_component(base ${f} NAME)
      if(base IN_LIST qml_bases)
        message(FATAL_ERROR "${uri}: two screens named ${base}; a module's type names are flat")
      endif()
      list(APPEND qml_bases ${base})
      set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS ${base})
    endforeach()
    # Module dependencies let qmllint see the types our C++ properties use (colours, fonts,
    # items, and the types of the areas below).
    set(qml_depends QtQuick)
    foreach(dep IN LISTS ARG_DEPENDS)
      get_property(dep_uri GLOBAL PROPERTY TOVRIN_AREA_URI_${dep})
      if(dep_uri)
        list(APPEND qml_depends ${dep_uri})
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY TOVRIN_AREA_URI_${name} ${uri})
    qt_add_qml_module(${target}
      URI ${uri}
      VERSION 1.0
      DEPENDENCIES ${qml_depends}
      RESOURCE_PREFIX /
      OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Tovrin/${first}${rest}
      QML_FILES ${qml_files}
      RESOURCES ${res_files}
      SOURCES ${sources}
      NO_PLUGIN)
    target_link_libraries(${target} PUBLIC Qt6::Qml Qt6::Quick QCoro6::Qml)
    # The generated type registration includes each QML type's header by its bare name
    # (QTBUG-93443); Qt adds only the area's own folder to the search path, so add the subfolders.
    set(header_dirs)
    foreach(f IN LISTS sources)
      if(f MATCHES "\\.h$")
        get_filename_component(dir ${f} DIRECTORY)
        if(NOT dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
          list(APPEND header_dirs ${dir})
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES header_dirs)
    target_include_directories(${target} PRIVATE ${header_dirs})
    # No plugin: the module's types are registered by a function of its own library, which the
    # engine calls by the module's name on its first import. A plugin would make every import
    # of every module (Qt's own too) read all the program's static plugins' metadata.
    string(REPLACE "." "_" module_name ${uri})
    set_property(GLOBAL APPEND PROPERTY TOVRIN_QML_MODULES "${module_name}")
    set_property(GLOBAL PROPERTY TOVRIN_AREA_MODULE_${name} "${module_name}")
  else()
    target_sources(${target} PRIVATE ${sources})
  endif()
  set_property(GLOBAL APPEND PROPERTY TOVRIN_AREAS ${target})
endfunction()

# Keeps the given areas' QML type registrations in <target>: a source file written for it,
# <build>/generated/<target>/TovrinQmlModules.cpp, names each module's registration function.
# Nothing calls them: naming them makes the linker keep each one's file, whose static
# registration tells the engine the module by its name. No modules, no file.
#   tovrin_keep_qml_modules(<target> MODULES <module names, Tovrin_App>...)
function(tovrin_keep_qml_modules target)
  cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})
  if(NOT ARG_MODULES)
    return()
  endif()
  set(content "// Generated: keeps the type registrations of the QML modules this program links.\n")
  set(names)
  foreach(m IN LISTS ARG_MODULES)
    string(APPEND content "void qml_register_types_${m}();\n")
    string(APPEND names "    &qml_register_types_${m},\n")
  endforeach()
  string(APPEND content "namespace {\n[[gnu::used]] void (*const tovrinQmlModuleTypes[])() = {\n${names}};\n}\n")
  set(file ${CMAKE_BINARY_DIR}/generated/${target}/TovrinQmlModules.cpp)
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
  set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES GENERATED TRUE)
  target_sources(${target} PRIVATE ${file})
endfunction()

# The given areas with every area they depend on, in dependency order.
function(tovrin_area_closure out)
  set(pending ${ARGN})
  set(seen)
  while(pending)
    list(POP_FRONT pending area)
    if(area IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${area})
    get_property(deps GLOBAL PROPERTY TOVRIN_AREA_DEPENDS_${area})
    list(APPEND pending ${deps})
  endwhile()
  get_property(order GLOBAL PROPERTY TOVRIN_AREAS)
  set(result)
  foreach(target IN LISTS order)
    string(REGEX REPLACE "^tovrin_" "" area ${target})
    if(area IN_LIST seen)
      list(APPEND result ${area})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Files a host tool of ours bakes at build time from SOURCES, one for each source and suffix
# (<folder>/<source's name><suffix>), put in the target's resources under PREFIX as they are, not
# compressed again, so the program reads them in place from its pages.
#
#   tovrin_add_baked_resources(<target> <name> PREFIX <prefix> BASE <folder> COMMENT <text>
#                              SOURCES <files>... SUFFIXES <suffixes>... COMMAND <command>...
#                              DEPENDS <targets>...)
function(tovrin_add_baked_resources target name)
  cmake_parse_arguments(ARG "" "PREFIX;BASE;COMMENT" "SOURCES;SUFFIXES;COMMAND;DEPENDS" ${ARGN})
  set(outputs)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source_name ${source} NAME_WLE)
    foreach(suffix IN LISTS ARG_SUFFIXES)
      list(APPEND outputs ${ARG_BASE}/${source_name}${suffix})
    endforeach()
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${ARG_COMMAND}
    DEPENDS ${ARG_DEPENDS} ${ARG_SOURCES}
    COMMENT "${ARG_COMMENT}"
    VERBATIM)
  set_source_files_properties(${outputs} PROPERTIES GENERATED TRUE)
  add_custom_target(${name}_files DEPENDS ${outputs})
  qt_add_resources(${target} ${name}
    PREFIX ${ARG_PREFIX}
    OPTIONS --no-compress
    BASE ${ARG_BASE}
    FILES ${outputs})
  add_dependencies(${target} ${name}_files)
endfunction()

# A module of the program's own (see ProgramModule), loaded on first use so that the libraries it
# links stay off the road to the first frame: built into the build folder's lib/tovrin/modules
# and installed there, the place the executable looks from its own folder.
#   tovrin_add_program_module(name SOURCES files... LINK libraries...)
function(tovrin_add_program_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
  add_library(${name} MODULE ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/tovrin/modules
    CXX_VISIBILITY_PRESET hidden)
  install(TARGETS ${name} LIBRARY DESTINATION lib/tovrin/modules)
endfunction()
