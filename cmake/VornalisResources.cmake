# Embedded resources (fonts, logo, note) as JUCE binary data. Each is looked up by its resource
# name, formed from the file name ("JetBrainsMono-Regular.ttf" -> "JetBrainsMonoRegular_ttf").
file(GLOB VORNALIS_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.ttf
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.svg
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.md
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.txt)
# One stable order for the resource list, whatever the glob returns.
list(SORT VORNALIS_RESOURCE_FILES)
if(VORNALIS_RESOURCE_FILES)
    juce_add_binary_data(vornalis_resources HEADER_NAME BinaryData.h NAMESPACE BinaryData
        SOURCES ${VORNALIS_RESOURCE_FILES})
else()
    add_library(vornalis_resources INTERFACE)
endif()
