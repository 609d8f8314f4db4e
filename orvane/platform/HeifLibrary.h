#pragma once

#include <QString>

#include <libheif/heif.h>

// libheif, loaded when a picture first needs it rather than with the program: it brings x265,
// libde265, dav1d and aom, whose loading and start-up work would otherwise delay every launch,
// though most launches never read or write a HEIF picture. Safe on any thread.
class HeifLibrary
{
public:
    // The functions this program calls, under libheif's names without the "heif_" prefix.
#define ORVANE_HEIF_FUNCTIONS(F)                                                                                      \
    F(init)                                                                                                            \
    F(have_decoder_for_format)                                                                                         \
    F(context_alloc)                                                                                                   \
    F(context_free)                                                                                                    \
    F(context_set_maximum_image_size_limit)                                                                            \
    F(context_read_from_file)                                                                                          \
    F(context_read_from_memory_without_copy)                                                                           \
    F(context_get_primary_image_handle)                                                                                \
    F(context_get_encoder_for_format)                                                                                  \
    F(context_encode_image)                                                                                            \
    F(context_write)                                                                                                   \
    F(image_handle_release)                                                                                            \
    F(image_handle_get_width)                                                                                          \
    F(image_handle_get_height)                                                                                         \
    F(image_handle_has_alpha_channel)                                                                                  \
    F(decode_image)                                                                                                    \
    F(image_create)                                                                                                    \
    F(image_add_plane)                                                                                                 \
    F(image_release)                                                                                                   \
    F(image_get_width)                                                                                                 \
    F(image_get_height)                                                                                                \
    F(image_get_plane)                                                                                                 \
    F(image_get_plane_readonly)                                                                                        \
    F(encoder_release)                                                                                                 \
    F(encoder_set_lossy_quality)                                                                                       \
    F(encoder_set_parameter_string)

    struct Api
    {
#define ORVANE_HEIF_POINTER(name) decltype(&::heif_##name) name = nullptr;
        ORVANE_HEIF_FUNCTIONS(ORVANE_HEIF_POINTER)
#undef ORVANE_HEIF_POINTER
    };

    // The library, loaded and initialised on the first call and kept for the life of the process;
    // null when it cannot be loaded (then `error`, when given, says why, and every HEIF operation
    // fails with that reason instead of the program failing to start).
    static const Api *api(QString *error = nullptr);
};
