# orvane_library(NAME URI <qml uri> LIBS <deps...>)
# Every folder of orvane/ is one static library made of the sources found in it, so adding a
# type is adding its two files. A library with a URI is also a QML module: its QML_ELEMENT types
# and any .qml files in the folder are registered under that URI.
function(orvane_library name)
    cmake_parse_arguments(ARG "" "URI" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    # A library whose folder holds no sources yet still builds (and still forms its QML module).
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_library.cpp)
    if(NOT EXISTS ${stub})
        file(WRITE ${stub} "// ${name}\n")
    endif()
    qt_add_library(${name} STATIC ${sources} ${stub})
    orvane_track_sources(${name} ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/orvane)
    target_link_libraries(${name} PUBLIC orvane_settings ${ARG_LIBS})
    if(ARG_URI)
        file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
            ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
        qt_add_qml_module(${name}
            URI ${ARG_URI}
            VERSION 1.0
            QML_FILES ${qml_files}
            NO_PLUGIN_OPTIONAL)
    endif()
endfunction()

# With globbed sources, AUTOMOC in an existing build folder (CMake 3.25, Ninja) does not notice a
# new header; when the source list changes, its stamp is dropped so that it scans again.
function(orvane_track_sources target)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(old "")
    if(EXISTS ${list_file})
        file(READ ${list_file} old)
    endif()
    if(NOT old STREQUAL "${ARGN}")
        file(WRITE ${list_file} "${ARGN}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()
