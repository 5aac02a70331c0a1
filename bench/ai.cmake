# Benchmarks of this area are registered here with orvanta_bench().
