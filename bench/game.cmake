# Benchmarks of this area are registered here with orvanta_bench().
orvanta_bench(game_bench SOURCES GameBench.cpp LIBS orvanta_game)
orvanta_bench(recovery_bench SOURCES RecoveryBench.cpp BenchFiles.h LIBS orvanta_game)
orvanta_bench(course_bench SOURCES CourseBench.cpp LIBS orvanta_game)
