zetra_add_bench(bench_station SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_station.cpp
                LIBS zetra_station zetra_results zetra_link_sim Qt6::Widgets)
