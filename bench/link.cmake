zetra_add_bench(bench_link SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_link.cpp LIBS zetra_link zetra_link_sim)
