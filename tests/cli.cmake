# orvanta-cli end to end (core only). Selfplay runs the controller's workers: label threads.
orvanta_test(cli_tests SOURCES CliTests.cpp LIBS orvanta_cli LABELS threads)
target_compile_definitions(cli_tests PRIVATE ORVANTA_CLI="$<TARGET_FILE:orvanta-cli>")
add_dependencies(cli_tests orvanta-cli)
set_tests_properties(cli_tests PROPERTIES ENVIRONMENT "GTEST_FILTER=-*Slow*")
# The same executable's slow cases (perft depth 5).
add_test(NAME cli_slow_tests COMMAND cli_tests)
set_tests_properties(cli_slow_tests PROPERTIES ENVIRONMENT "GTEST_FILTER=*Slow*" LABELS "slow"
                     TIMEOUT 600)
