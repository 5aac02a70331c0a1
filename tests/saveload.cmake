# Tests of this area are registered here with orvanta_test().
orvanta_test(saveload_format_tests SOURCES SaveLoadFormatTests.cpp FileSizeLimit.h LIBS orvanta_game)
orvanta_test(saveload_game_tests SOURCES SaveLoadGameTests.cpp GameTestHost.h LIBS orvanta_game
             LABELS threads)
orvanta_test(replay_tests SOURCES ReplayTests.cpp GameTestHost.h LIBS orvanta_game)
