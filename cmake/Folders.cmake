# Each folder is one target made of the sources in it; its tests lie in its tests/.

# `programs` is what a user runs. `damage_tests` is the quick round under the sanitizers: the tests
# in files named *_damage_test.cpp, which feed the code broken and hostile input.
add_custom_target(programs)
add_custom_target(damage_tests)

if(BUILD_TESTING)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Most of a compilation is spent on the library headers, so they are parsed once for each kind of
# target: with or without Qt, with or without the test framework.
function(quorvel_precompile name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;USES")
  file(CONFIGURE OUTPUT ${name}.cpp CONTENT "")
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE fmt::fmt ${arg_USES})
  target_precompile_headers(${name} PRIVATE
      <algorithm> <array> <chrono> <filesystem> <functional> <map> <memory> <optional> <set>
      <span> <string> <unordered_map> <variant> <vector> <fmt/format.h> ${arg_HEADERS})
endfunction()

# Only the usual classes: every file pays for the templates of all that is precompiled, and with
# the whole of <QtWidgets> takes three times as long.
set(qt_headers <QAction> <QApplication> <QCheckBox> <QComboBox> <QGroupBox> <QKeyEvent> <QLabel>
    <QLayout> <QLineEdit> <QListWidget> <QMdiArea> <QMdiSubWindow> <QPlainTextEdit> <QPointer>
    <QProgressBar> <QPushButton> <QRadioButton> <QSplitter> <QTabWidget> <QTimer> <QTreeWidget>)

quorvel_precompile(headers)
quorvel_precompile(headers_qt HEADERS ${qt_headers} USES Qt6::Widgets)
if(BUILD_TESTING)
  quorvel_precompile(headers_test HEADERS <gmock/gmock.h> USES GTest::gmock)
  quorvel_precompile(headers_test_qt HEADERS <gmock/gmock.h> ${qt_headers}
      USES GTest::gmock Qt6::Widgets Qt6::Test)
  # Optimizing a test takes far longer than it could ever save.
  target_compile_options(GTest::gmock INTERFACE -O0)
endif()

# quorvel_include(<target> <PUBLIC|PRIVATE|INTERFACE> <path>...)
#
# Includes are written from the root ("platform/system/text.h"), yet a target sees only the folders
# of what it links: each named folder or header appears, as a link, in an include directory of the
# target's own, which goes where its scope takes it. An include of a folder that the target does not
# use is not found.
function(quorvel_include target scope)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(path ${ARGN})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# The folder of the current CMakeLists.txt, or of its named subfolder, for quorvel_include.
function(_quorvel_folder variable)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR}/${ARGN} ABSOLUTE)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
  set(${variable} ${folder} PARENT_SCOPE)
endfunction()

# quorvel_library(<name> [QT] [USES <target>...] [PRIVATE <target>...] [EXCEPT <file>...])
function(quorvel_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "" "USES;PRIVATE;EXCEPT")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp)
  list(FILTER sources EXCLUDE REGEX "(^|/)tests/")
  list(REMOVE_ITEM sources "" ${arg_EXCEPT})
  add_library(${name} STATIC ${sources})
  # The release and sanitize presets compile a directory as one unit, which is several times quicker.
  # So the names that are local to a file differ within its directory.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${QUORVEL_UNITY} UNITY_BUILD_MODE GROUP)
  foreach(source ${sources})
    get_filename_component(directory ${name}/${source} DIRECTORY)
    string(MAKE_C_IDENTIFIER ${directory} group)
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${group})
  endforeach()
  target_link_libraries(${name} PUBLIC fmt::fmt ${arg_USES} PRIVATE ${arg_PRIVATE})
  _quorvel_folder(folder)
  quorvel_include(${name} PUBLIC ${folder})
  if(arg_QT)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    target_precompile_headers(${name} REUSE_FROM headers_qt)
  else()
    target_precompile_headers(${name} REUSE_FROM headers)
  endif()
endfunction()

# quorvel_tests(<name> [QT] [IN <folder>] [USES <target>...] [RUNS <target>...])
#
# Makes <name>_tests of the *_test.cpp files of the folder (tests/ unless named) and
# <name>_damage_tests of its *_damage_test.cpp files. Both get the other sources of the folder.
# RUNS names the programs and libraries that the tests start or load.
function(quorvel_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "IN" "USES;RUNS")
  if(NOT arg_IN)
    set(arg_IN tests)
  endif()
  file(GLOB plain CONFIGURE_DEPENDS ${arg_IN}/*_test.cpp)
  file(GLOB damage CONFIGURE_DEPENDS ${arg_IN}/*_damage_test.cpp)
  file(GLOB fixtures CONFIGURE_DEPENDS ${arg_IN}/*.cpp)
  list(REMOVE_ITEM fixtures "" ${plain})
  list(REMOVE_ITEM plain "" ${damage})

  if(plain)
    _quorvel_test_program(${name}_tests ${name} ${plain} ${fixtures})
  endif()
  if(damage)
    _quorvel_test_program(${name}_damage_tests damage ${damage} ${fixtures})
    add_dependencies(damage_tests ${name}_damage_tests)
  endif()
endfunction()

function(_quorvel_test_program target label)
  add_executable(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/testbin)
  target_link_libraries(${target} PRIVATE ${arg_USES} test_support)
  _quorvel_folder(folder ${arg_IN})
  quorvel_include(${target} PRIVATE ${folder})
  if(arg_QT)
    target_link_libraries(${target} PRIVATE test_support_qt)
    target_precompile_headers(${target} REUSE_FROM headers_test_qt)
  else()
    target_link_libraries(${target} PRIVATE GTest::gmock_main)
    target_precompile_headers(${target} REUSE_FROM headers_test)
  endif()
  if(arg_RUNS)
    add_dependencies(${target} ${arg_RUNS})
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES LABELS ${label})
endfunction()

# quorvel_shared_library(<name> <source>...)
#
# A shared library of the system directory. It exports its entry points only.
function(quorvel_shared_library name)
  add_library(${name} SHARED ${ARGN})
  _quorvel_folder(folder)
  quorvel_include(${name} PUBLIC ${folder})
  target_link_options(${name} PRIVATE LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map)
  set_target_properties(${name} PROPERTIES BUILD_RPATH_USE_ORIGIN ON)
  add_dependencies(programs ${name})
endfunction()
