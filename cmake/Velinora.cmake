# Shared build helpers: warnings, precompiled headers, unit tests.

set(VELINORA_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Precompiled Qt headers, built once and reused by every target of the same flavour.
add_library(vl_pch_core STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(vl_pch_core PUBLIC Qt6::Core)
target_compile_options(vl_pch_core PRIVATE ${VELINORA_WARNINGS})
target_precompile_headers(vl_pch_core PRIVATE
  <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QHash>
  <QtCore/QVariant> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument>
  <memory> <string> <vector> <functional> <optional>)

function(velinora_use_pch target)
  get_target_property(_type ${target} TYPE)
  target_precompile_headers(${target} REUSE_FROM vl_pch_core)
endfunction()

# velinora_library(NAME SOURCES ... LIBS ...)
function(velinora_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_compile_options(${name} PRIVATE ${VELINORA_WARNINGS})
  if(VELINORA_RELEASE)
    target_compile_definitions(${name} PUBLIC VELINORA_RELEASE_BUILD=1)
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
