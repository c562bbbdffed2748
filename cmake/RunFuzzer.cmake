# Runs one libFuzzer target for a bounded time over a scratch copy of its seed corpus.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(EXISTS ${SEEDS})
    file(COPY ${SEEDS}/ DESTINATION ${WORK})
endif()
# A fixed seed keeps CI reproducible; run a fuzzer by hand for open-ended searches.
execute_process(COMMAND ${FUZZER} -seed=1 -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=10
                        -artifact_prefix=${WORK}-
                        -print_final_stats=1 ${WORK}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fuzzer ${FUZZER} found a fault (exit ${rc})")
endif()
