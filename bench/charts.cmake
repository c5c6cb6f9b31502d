zetra_add_bench(bench_charts SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_charts.cpp LIBS zetra_charts)
