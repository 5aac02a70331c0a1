# orvanta-cli as a user runs it.
orvanta_bench(cli_bench SOURCES CliBench.cpp LIBS orvanta_cli)
