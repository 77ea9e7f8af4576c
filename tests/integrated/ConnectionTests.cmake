# Connection lists: record codec, list files, shell file types, list opening, about box and help.
nerix_test(connection_tests LABEL integrated GUI
  SOURCES NerixTestSupport.cpp ConnectionRecordTest.cpp FileTypeRegistrationTest.cpp AboutHelpTest.cpp ConnectionListTest.cpp ${NERIX_INTEGRATED_RC}
  LIBS nxintegrated nxtestcommon)
# The demonstration list, read where it lies (Wine maps / to drive Z:).
target_compile_definitions(connection_tests PRIVATE NERIX_SAMPLE_LIST="${CMAKE_SOURCE_DIR}/samples/demo.nxl")
