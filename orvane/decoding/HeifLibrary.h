#pragma once

#include <QString>

#include <libheif/heif.h>

// libheif in the program, loaded when a picture first needs it rather than with the program: it
// brings x265, libde265, dav1d and aom, whose loading and start-up work would otherwise delay
// every launch, though most launches never read or write a HEIF picture. The program writes HEIF
// with it; it reads no file with it, not even a header (HeifHeader), and decodes nothing with it
// (HeifDecoderHost): what a file says is parsed by libheif only in a decoder process. Safe on any
// thread.
class HeifLibrary
{
public:
    // The functions this program calls, under libheif's names without the "heif_" prefix.
#define ORVANE_HEIF_FUNCTIONS(F)                                                                                      \
    F(init)                                                                                                            \
    F(get_version_number)                                                                                              \
    F(have_decoder_for_format)                                                                                         \
    F(context_alloc)                                                                                                   \
    F(context_free)                                                                                                    \
    F(context_set_maximum_image_size_limit)                                                                            \
    F(context_get_encoder_for_format)                                                                                  \
    F(context_encode_image)                                                                                            \
    F(context_write)                                                                                                   \
    F(image_create)                                                                                                    \
    F(image_add_plane)                                                                                                 \
    F(image_release)                                                                                                   \
    F(image_get_plane)                                                                                                 \
    F(encoder_release)                                                                                                 \
    F(encoder_set_lossy_quality)                                                                                       \
    F(encoder_set_parameter_string)

    // The first fields of libheif's `heif_security_limits`, as its version 1 (libheif 1.19) laid them
    // out; later versions add fields after these and copy only those their `version` names.
    struct SecurityLimitsV1
    {
        uint8_t version = 1;
        uint64_t max_image_size_pixels = 0;
        uint64_t max_number_of_tiles = 0;
        uint32_t max_bayer_pattern_pixels = 0;
        uint32_t max_items = 0;
        uint32_t max_color_profile_size = 0;
        uint64_t max_memory_block_size = 0;
        uint32_t max_components = 0;
        uint32_t max_iloc_extents_per_item = 0;
        uint32_t max_size_entity_group = 0;
        uint32_t max_children_per_box = 0;
    };

    struct Api
    {
#define ORVANE_HEIF_POINTER(name) decltype(&::heif_##name) name = nullptr;
        ORVANE_HEIF_FUNCTIONS(ORVANE_HEIF_POINTER)
#undef ORVANE_HEIF_POINTER
        // Functions of later libheif versions than the headers here (null when the loaded library
        // lacks them).
        const SecurityLimitsV1 *(*context_get_security_limits)(const heif_context *) = nullptr;
        heif_error (*context_set_security_limits)(heif_context *, const SecurityLimitsV1 *) = nullptr;
    };

    // How a context is told the largest picture it may read. The same call changed its meaning:
    // up to 1.18 `heif_context_set_maximum_image_size_limit` bounds each side (refusing a side of
    // the value or more); 1.19 took the value as a pixel count (refusing real photos), 1.20 as a
    // side squared with no check of either side. From 1.19 on, the security limits say it plainly.
    enum class SizeLimitCall { SideLimit, SecurityLimits, None };
    static SizeLimitCall sizeLimitCall(quint32 versionNumber, bool hasSecurityLimits);

    // Applies the picture limit to a new context in the way the loaded library understands.
    static void limit(const Api &api, heif_context *context);

    // The library, loaded and initialised on the first call and kept for the life of the process;
    // null when it cannot be loaded (then `error`, when given, says why, and every HEIF operation
    // fails with that reason instead of the program failing to start).
    static const Api *api(QString *error = nullptr);
};
