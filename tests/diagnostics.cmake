# Tests of this area are registered here with orvanta_test().
orvanta_test(log_tests SOURCES LogTests.cpp LogFolder.h GameTestHost.h FileSizeLimit.h LIBS orvanta_game)
orvanta_test(system_error_tests SOURCES SystemErrorTests.cpp LIBS orvanta_diagnostics)
