# tq_library(<folder> SOURCES ... DEPENDS ... [PRIVATE_DEPENDS ...]): one static
# library per source folder. PRIVATE_DEPENDS are linked in but their headers stay
# invisible to the folders above (how Qt is kept inside the platform layer).
function(tq_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    add_library(tq_${name} STATIC ${ARG_SOURCES})
    target_include_directories(tq_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tq_${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
endfunction()

# tq_test_suite(<name> [GUI|WIDGETS] [LABEL <label>] SOURCES ... DEPENDS ...):
# one test executable per source folder, labelled with the folder's name (or
# LABEL) so that `ctest -L <label>` runs it. GUI suites run under one offscreen
# QGuiApplication, which fonts and painting need; WIDGETS suites under a
# QApplication, which widgets need.
function(tq_test_suite name)
    cmake_parse_arguments(ARG "GUI;WIDGETS" "LABEL" "SOURCES;DEPENDS" ${ARGN})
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
    add_test(NAME ${name} COMMAND test_${name} WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    set_tests_properties(${name} PROPERTIES
        LABELS ${ARG_LABEL}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARQUIL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
