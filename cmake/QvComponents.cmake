# One static library per platform component, built from every source in its folder, so a
# component can be tested alone; the shared platform library takes them all whole.
set(QV_PLATFORM_COMPONENTS "" CACHE INTERNAL "")

function(qv_platform_component name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(qvo_${name} OBJECT ${sources})
  target_include_directories(qvo_${name} PUBLIC ${CMAKE_SOURCE_DIR}/platform)
  if(ARG_LIBS)
    target_link_libraries(qvo_${name} PUBLIC ${ARG_LIBS})
  endif()
  add_library(qvp_${name} STATIC $<TARGET_OBJECTS:qvo_${name}>)
  target_include_directories(qvp_${name} PUBLIC ${CMAKE_SOURCE_DIR}/platform)
  foreach(dep ${ARG_DEPS})
    target_link_libraries(qvp_${name} PUBLIC qvp_${dep})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(qvp_${name} PUBLIC ${ARG_LIBS})
  endif()
  set(QV_PLATFORM_COMPONENTS ${QV_PLATFORM_COMPONENTS} qvo_${name} CACHE INTERNAL "")
endfunction()

# A test program per folder of tests/: every *.cpp in it, linked with the given targets.
function(qv_test_folder folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${folder}")
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_BINARY_DIR="${QV_OUTPUT_DIR}"
    QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
  # Each build tree's tests keep their files in a folder of their own, so two checkouts (or
  # a release and a sanitize build) can run their tests at the same time.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tmp)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "TMPDIR=${CMAKE_BINARY_DIR}/tmp")
endfunction()
