# Shared build helpers: warnings, precompiled headers, unity batches, unit tests.

set(VELINORA_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# --- Precompiled headers -------------------------------------------------------------------------
# One precompiled header per family of targets, built once and reused by every target of the family
# (REUSE_FROM needs the same code-generation flags, so static libraries (-fPIC) and executables
# (-fPIE) each have their own):
#   vl_pch_core   static libraries over Qt Core (most of common/, rt/, app/, day/, devserver/)
#   vl_pch_quick  static libraries of the screens (Qt Gui, Qml, Quick), with the QML compiled to C++
#   vl_pch_test   the GoogleTest executables
set(VELINORA_PCH_CORE_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QHash>
  <QtCore/QVariant> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument>
  <memory> <string> <vector> <functional> <optional>)

add_library(vl_pch_core STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(vl_pch_core PUBLIC Qt6::Core)
target_compile_options(vl_pch_core PRIVATE ${VELINORA_WARNINGS})
target_precompile_headers(vl_pch_core PRIVATE ${VELINORA_PCH_CORE_HEADERS})

add_library(vl_pch_quick STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(vl_pch_quick PUBLIC Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick)
target_compile_options(vl_pch_quick PRIVATE ${VELINORA_WARNINGS})
target_precompile_headers(vl_pch_quick PRIVATE ${VELINORA_PCH_CORE_HEADERS}
  <QtCore/QUrl> <QtCore/QDateTime> <QtGui/QColor> <QtGui/QImage> <QtGui/QFont>
  <QtQml/qqmlprivate.h> <QtQml/QJSEngine> <QtQml/QJSValue> <QtQml/QJSPrimitiveValue>
  <QtQml/QQmlEngine> <QtQml/QQmlComponent> <QtQml/QQmlContext>
  <QtQuick/QQuickItem> <QtQuick/QQuickWindow>)

if(VELINORA_TESTS)
  add_executable(vl_pch_test ${CMAKE_CURRENT_LIST_DIR}/pch_dummy_main.cpp)
  # No Qt Test header: Qt Test defines QT_TESTCASE_BUILDDIR per folder, which would void the header.
  target_link_libraries(vl_pch_test PRIVATE Qt6::Core Qt6::Gui GTest::gtest)
  target_compile_options(vl_pch_test PRIVATE ${VELINORA_WARNINGS})
  target_precompile_headers(vl_pch_test PRIVATE ${VELINORA_PCH_CORE_HEADERS}
    <QtCore/QSet> <QtCore/QStringList> <QtCore/QFile> <QtCore/QDir> <QtCore/QTemporaryDir>
    <QtCore/QRegularExpression> <QtCore/QTimer> <QtCore/QCoreApplication> <gtest/gtest.h>)
endif()
foreach(_carrier IN ITEMS vl_pch_core vl_pch_quick vl_pch_test)
  if(TARGET ${_carrier})
    set_target_properties(${_carrier} PROPERTIES AUTOMOC OFF)
  endif()
endforeach()

# velinora_use_pch(TARGET [CORE|QUICK|TEST]): TARGET reuses its family's precompiled header.
function(velinora_use_pch target)
  set(_family CORE)
  if(ARGC GREATER 1)
    set(_family ${ARGV1})
  endif()
  string(TOLOWER ${_family} _family)
  if(NOT TARGET vl_pch_${_family})
    message(FATAL_ERROR "velinora_use_pch: no precompiled header family ${ARGV1}")
  endif()
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM vl_pch_${_family})
endfunction()

# velinora_unity(TARGET): TARGET compiles its sources in batches (see VELINORA_UNITY_BUILD). A
# source that cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION.
function(velinora_unity target)
  if(VELINORA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELINORA_UNITY_BATCH_SIZE})
  endif()
endfunction()

# velinora_moc_if_needed(TARGET): turns AUTOMOC off for a target whose sources (and the headers
# beside them) declare no Q_OBJECT, Q_GADGET or Q_NAMESPACE: no moc step and no empty
# mocs_compilation.cpp to compile (each costs about a second with a precompiled header).
function(velinora_moc_if_needed target)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  foreach(_src IN LISTS _sources)
    if(NOT IS_ABSOLUTE "${_src}")
      set(_src "${_dir}/${_src}")
    endif()
    string(REGEX REPLACE "\\.cpp$" ".h" _header "${_src}")
    foreach(_file IN ITEMS "${_src}" "${_header}")
      if(EXISTS "${_file}" AND NOT IS_DIRECTORY "${_file}")
        file(STRINGS "${_file}" _hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(_hits)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# velinora_library(NAME SOURCES ... LIBS ...) — a static library in unity batches, with the
# precompiled header of its family (Quick when it links Qt Gui, Qml or Quick, else Core).
function(velinora_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_compile_options(${name} PRIVATE ${VELINORA_WARNINGS})
  if(VELINORA_RELEASE)
    target_compile_definitions(${name} PUBLIC VELINORA_RELEASE_BUILD=1)
  endif()
  set(_family CORE)
  foreach(_lib IN ITEMS Qt6::Gui Qt6::Qml Qt6::Quick)
    if(_lib IN_LIST A_LIBS)
      set(_family QUICK)
    endif()
  endforeach()
  velinora_use_pch(${name} ${_family})
  velinora_unity(${name})
  if(_family STREQUAL "CORE")
    velinora_moc_if_needed(${name})  # a QML module (Quick family) needs moc's type information
  endif()
endfunction()

# velinora_test(NAME SOURCES ... LIBS ... [LABELS ...]) — one GoogleTest executable, one CTest entry.
function(velinora_test name)
  if(NOT VELINORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vl_test_main GTest::gmock Qt6::Test)
  target_compile_options(${name} PRIVATE ${VELINORA_WARNINGS})
  velinora_use_pch(${name} TEST)
  velinora_unity(${name})
  velinora_moc_if_needed(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(_env "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;TZ=UTC")
  if(A_ENV)
    list(APPEND _env ${A_ENV})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 300)
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()
