# Helpers shared by every folder.
#
# merx_library(NAME [LIBS ...])      one static library from the folder's *.cpp (tests/ excluded)
# merx_tests(LIB [LIBS ...])          every tests/tst_*.cpp becomes a test program linked with LIB and testkit
# merx_benchmark(NAME SOURCES ... LIBS ...)  a benchmark program under bench/

set(MERX_PCH_HEADERS <QString> <QStringList> <QVariant> <QByteArray> <QHash> <QList> <QDateTime> <vector> <memory> <functional> <optional>)

# One precompiled header for every library: it holds only Qt Core and the standard library, and
# sixty copies of it (about 120 MB each) made each build folder several gigabytes larger.
add_library(merx_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
target_link_libraries(merx_pch PUBLIC Qt6::Core)
target_precompile_headers(merx_pch PRIVATE ${MERX_PCH_HEADERS})

# A library whose own definitions change what the headers say (QT_USE_QSTRINGBUILDER) keeps a
# header of its own: OWN_PCH.
function(merx_use_pch name)
  target_precompile_headers(${name} REUSE_FROM merx_pch)
endfunction()

function(merx_library name)
  cmake_parse_arguments(ML "OWN_PCH" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(ex IN LISTS ML_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core ${ML_LIBS})
  if(ML_OWN_PCH)
    target_precompile_headers(${name} PRIVATE ${MERX_PCH_HEADERS})
  else()
    merx_use_pch(${name})
  endif()
endfunction()

function(merx_tests lib)
  cmake_parse_arguments(MT "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tst_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/helper_*.cpp)
  foreach(t IN LISTS tests)
    get_filename_component(tn ${t} NAME_WE)
    set(target ${lib}_${tn})
    add_executable(${target} ${t} ${helpers})
    target_link_libraries(${target} PRIVATE ${lib} testkit ${MT_LIBS})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MERX_SOURCE_DIR=${CMAKE_SOURCE_DIR}" TIMEOUT 600)
  endforeach()
endfunction()

function(merx_benchmark name)
  cmake_parse_arguments(MB "" "" "SOURCES;LIBS" ${ARGN})
  # Several people add benchmarks at once; one whose sources are not in the tree yet is skipped.
  foreach(src IN LISTS MB_SOURCES)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      message(STATUS "benchmark ${name} skipped: ${src} is not here")
      return()
    endif()
  endforeach()
  add_executable(${name} ${MB_SOURCES} ${CMAKE_SOURCE_DIR}/bench/ProgramHeap.cpp)
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${MB_LIBS} merx_text)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
