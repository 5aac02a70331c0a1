# Tests of this area are registered here with orvanta_test().
orvanta_test(game_tests SOURCES GameTests.cpp ShownMoveTests.cpp GameTestHost.h LIBS orvanta_game)
orvanta_test(thread_tests SOURCES ThreadTests.cpp GameTestHost.h LIBS orvanta_game LABELS threads)
orvanta_test(recovery_tests SOURCES RecoveryTests.cpp LIBS orvanta_game LABELS threads)
