# One sanitizer for the whole build, JUCE included, so instrumented and plain code never mix.
if(VORNALIS_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(VORNALIS_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT VORNALIS_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VORNALIS_SANITIZE must be address, thread or empty")
endif()

# Sanitized builds exist to run the tests: -O1 keeps reports exact and compiles JUCE in about half
# the time of -O2, and line tables (-g1) are all the sanitizers' stack traces need.
if(NOT VORNALIS_SANITIZE STREQUAL "")
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
endif()
