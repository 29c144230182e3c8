# ctest reads this after the discovered tests (TEST_INCLUDE_FILES): the
# tests that have LibreOffice convert a written report wait for it as long
# as it takes, and a busy machine slows its start the most; their limit is
# for a word processor that hangs. A name that is not a test is ignored.
set_tests_properties(
  ReportTest.WordProcessorOpensTheReport
  FrmRtfTest.WordProcessorOpensTheReport
  StepReportTest.ThreeStepReportHasFiveSectionsAndFourPictures
  WaveTest.ReportOpenedByAWordProcessor
  ValveSignatureTest.WordProcessorOpensTheReport
  PROPERTIES TIMEOUT 600)
