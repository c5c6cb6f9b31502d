find_package(Qt6 REQUIRED COMPONENTS Sql)
zetra_add_bench(bench_history SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_history.cpp
                LIBS zetra_history zetra_results zetra_link_sim Qt6::Sql)
