# The HVAC module: its subsystem folders become one static library (linked by the unit
# tests) and the plug-in file that cadhost loads.
set(QV_MODULE_FOLDERS shell database ducts rooms dialogs)
set(module_sources "")
foreach(folder ${QV_MODULE_FOLDERS})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND module_sources ${found})
endforeach()
# The table generator is a build-time program, not part of the module.
list(FILTER module_sources EXCLUDE REGEX "/rooms/cltdGenerator/")
add_library(hvac_module STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp ${module_sources})
target_include_directories(hvac_module PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(hvac_module PUBLIC qvplatform qv_companion)

# Generated sources (tables made from the files in data/ at build time).
set(QV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${QV_GENERATED_DIR})
target_include_directories(hvac_module PUBLIC ${QV_GENERATED_DIR})
include(${CMAKE_SOURCE_DIR}/cmake/QvGenerated.cmake OPTIONAL)

add_library(qv_hvac_plugin MODULE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
set_target_properties(qv_hvac_plugin PROPERTIES OUTPUT_NAME qv_hvacZuv15 PREFIX "" SUFFIX ".arx")
target_link_libraries(qv_hvac_plugin PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,hvac_module>" qvplatform)
# A symbol the plug-in cannot resolve must fail the build, not the host's load of it.
target_link_options(qv_hvac_plugin PRIVATE -Wl,--no-undefined)
