# Tests of this area are registered here with orvanta_test().
orvanta_test(platform_tests SOURCES PlatformTests.cpp LIBS orvanta_platform LABELS view)
orvanta_test(view_tests SOURCES ViewTests.cpp ViewTestSupport.h LIBS orvanta_view LABELS view)
set_tests_properties(platform_tests view_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
