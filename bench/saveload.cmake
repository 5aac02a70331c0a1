# Benchmarks of this area are registered here with orvanta_bench().
orvanta_bench(saveload_bench SOURCES SaveLoadBench.cpp LIBS orvanta_game)
