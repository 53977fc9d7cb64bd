find_package(GTest REQUIRED)
include(GoogleTest)

# Everything the test command needs built.
if(NOT TARGET vornalis_check)
    add_custom_target(vornalis_check)
endif()

# Test executables link the plug-in's shared-code library (product code and JUCE compiled once)
# and take its include paths and definitions, which JUCE keeps private to that target.
function(vornalis_add_test_executable name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE Vornalis GTest::gtest GTest::gmock)
    target_include_directories(${name} PRIVATE
        $<TARGET_PROPERTY:Vornalis,INCLUDE_DIRECTORIES>
        ${CMAKE_SOURCE_DIR}/tests)
    # A failed comparison of a juce::String with a literal prints the literal's text.
    target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/JuceStringPrinting.h)
    target_compile_definitions(${name} PRIVATE
        $<TARGET_PROPERTY:Vornalis,COMPILE_DEFINITIONS>
        VORNALIS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        VORNALIS_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    # Discovery at test time, so it runs with the test environment (display, sanitizer options).
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
    add_dependencies(vornalis_check ${name})
endfunction()
