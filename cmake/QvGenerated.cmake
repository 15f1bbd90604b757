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
