# One target that carries the language level, warnings and Qt strictness for all our code.
add_library(orvane_settings INTERFACE)
target_compile_features(orvane_settings INTERFACE cxx_std_20)
target_compile_options(orvane_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
target_compile_definitions(orvane_settings INTERFACE
    QT_USE_QSTRINGBUILDER
    # No implicit conversions between QString and 8-bit strings: every literal says its encoding.
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    ORVANE_VERSION="${ORVANE_VERSION}"
    ORVANE_BUILD_NUMBER="${ORVANE_BUILD_NUMBER}"
    ORVANE_SERVICE_URL="${ORVANE_SERVICE_URL}"
    ORVANE_UPDATE_PUBLIC_KEY="${ORVANE_UPDATE_PUBLIC_KEY}"
    ORVANE_APP_ID="${ORVANE_APP_ID}"
    ORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
if(ORVANE_SANITIZE)
    target_compile_options(orvane_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(orvane_settings INTERFACE -fsanitize=address,undefined)
endif()
if(ORVANE_FUZZ)
    # Coverage for libFuzzer and both sanitizers in every library; any report ends the run.
    # Without the vptr check: the codecs are the system's uninstrumented libraries, and the
    # dynamic linker binds their std::shared_ptr code to our instrumented copies of those
    # templates, where the check cannot see the codecs' own types and reports their control
    # blocks as objects of no type.
    target_compile_options(orvane_settings INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer -g)
    target_link_options(orvane_settings INTERFACE -fsanitize=address,undefined)
endif()
