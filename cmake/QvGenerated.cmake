# Tables generated at build time from the data files in data/, so their values are kept in one
# place and never retyped into the sources.
set(QV_DATA_DIR ${CMAKE_SOURCE_DIR}/data)

set(saturation_csv ${QV_DATA_DIR}/psychrometrics/saturation-humidity-ratio.csv)
set(saturation_cpp ${QV_GENERATED_DIR}/saturationHumidityRatioTable.cpp)
add_custom_command(
  OUTPUT ${saturation_cpp}
  COMMAND ${CMAKE_COMMAND} -DCSV=${saturation_csv} -DOUT=${saturation_cpp}
          -P ${CMAKE_SOURCE_DIR}/cmake/QvSaturationTable.cmake
  DEPENDS ${saturation_csv} ${CMAKE_SOURCE_DIR}/cmake/QvSaturationTable.cmake
  COMMENT "Generating the saturation humidity ratio table"
  VERBATIM)
target_sources(hvac_module PRIVATE ${saturation_cpp})

# The CLTD and SCL tables: a host program computes them from the method's published basis,
# writes the published rows of data/cltd over the computed ones (a later file wins) and stops
# the build when a check fails. The method is a library of its own so its tests can reach it.
add_library(cltd_method STATIC ${CMAKE_SOURCE_DIR}/rooms/cltdGenerator/cltdMethod.cpp)
target_include_directories(cltd_method PUBLIC ${CMAKE_SOURCE_DIR})
add_executable(cltd_table_generator ${CMAKE_SOURCE_DIR}/rooms/cltdGenerator/main.cpp)
target_link_libraries(cltd_table_generator PRIVATE cltd_method)

set(cltd_published ${QV_DATA_DIR}/cltd/glass_scl_40N_july_partial.csv
                   ${QV_DATA_DIR}/cltd/reference_rows.csv)
set(cltd_cpp ${QV_GENERATED_DIR}/cltdTableValues.cpp)
add_custom_command(
  OUTPUT ${cltd_cpp}
  COMMAND cltd_table_generator ${cltd_cpp} ${cltd_published}
  DEPENDS cltd_table_generator ${cltd_published}
  COMMENT "Generating the CLTD and SCL tables"
  VERBATIM)
target_sources(hvac_module PRIVATE ${cltd_cpp})
