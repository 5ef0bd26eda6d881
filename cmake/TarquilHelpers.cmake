# tq_library(<folder> SOURCES ... DEPENDS ... [PRIVATE_DEPENDS ...]): one static
# library per source folder. PRIVATE_DEPENDS are linked in but their headers stay
# invisible to the folders above (how Qt is kept inside the platform layer).
function(tq_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    add_library(tq_${name} STATIC ${ARG_SOURCES})
    target_include_directories(tq_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tq_${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
endfunction()

include(GoogleTest)

# tq_test_suite(<name> [GUI|WIDGETS] [LABEL <label>] SOURCES ... DEPENDS ...
#               [PROPERTIES <ctest property> <value> ...]):
# one test executable per source folder. Each of its GoogleTest cases is a
# ctest entry of its own, named <name>.<Suite>.<Case>, so that `ctest -R`
# runs one alone; each is labelled with the folder's name (or LABEL) so that
# `ctest -L <label>` runs the suite. PROPERTIES are set on every case. GUI
# suites run under one offscreen QGuiApplication, which fonts and painting
# need; WIDGETS suites under a QApplication, which widgets need.
function(tq_test_suite name)
    cmake_parse_arguments(ARG "GUI;WIDGETS" "LABEL" "SOURCES;DEPENDS;PROPERTIES" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL ${name})
    endif()
    if(ARG_WIDGETS)
        set(main tq_widget_test_main)
    elseif(ARG_GUI)
        set(main tq_gui_test_main)
    else()
        set(main GTest::gtest_main)
    endif()
    add_executable(test_${name} ${ARG_SOURCES})
    target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} GTest::gtest ${main} GTest::gmock)
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_dependencies(test_${name} tarquil_resources)
    tq_discover_tests(test_${name} ${name} LABEL ${ARG_LABEL} PROPERTIES ${ARG_PROPERTIES})
endfunction()

# tq_discover_tests(<target> <prefix> LABEL <label> [FILTER <gtest filter>]
#                   [PROPERTIES ...]): the target's cases (those FILTER keeps)
# as ctest entries <prefix>.<Suite>.<Case>. The cases are listed when ctest
# starts, not at build time, so that a build under the sanitizers never runs
# a test binary.
function(tq_discover_tests target prefix)
    cmake_parse_arguments(ARG "" "LABEL;FILTER" "PROPERTIES" ${ARGN})
    set(filter)
    if(ARG_FILTER)
        set(filter TEST_FILTER ${ARG_FILTER})
    endif()
    gtest_discover_tests(${target}
        TEST_PREFIX "${prefix}."
        ${filter}
        NO_PRETTY_VALUES
        TEST_LIST ${prefix}_TESTS
        WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES LABELS ${ARG_LABEL} ${ARG_PROPERTIES})
    # The environment is a list, which the discovery's own properties cannot
    # carry: it is set on the listed cases after them.
    set(environment "QT_QPA_PLATFORM=offscreen;TARQUIL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_environment.cmake)
    file(WRITE ${script}
        "if(${prefix}_TESTS)\n"
        "    set_tests_properties(\${${prefix}_TESTS} PROPERTIES ENVIRONMENT \"${environment}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
