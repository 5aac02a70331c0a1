# Tests of this area are registered here with orvanta_test().
orvanta_test(ai_perft_tests SOURCES AiPerftTests.cpp LIBS orvanta_ai)
orvanta_test(ai_evaluation_tests SOURCES AiEvaluationTests.cpp LIBS orvanta_ai)
