// libheif on first use: the executable's calls into it (reading a HEIC/HEIF photo) land on these
// stand-ins, so the library and the codec libraries it needs (libde265, x265, aom, dav1d: their
// loading, relocations and static initialisers) stay out of every start.
#include <libheif/heif.h>

#include "OnDemandLibrary.h"

namespace {

template<typename F>
F heif(const char *name)
{
    static void *const library = OnDemand::open("libheif.so.1");
    return OnDemand::resolve<F>(library, "libheif", name);
}

} // namespace

#define FORWARD(ret, name, params, args) TOVRIN_ON_DEMAND(heif, ret, name, params, args)

FORWARD(enum heif_filetype_result, heif_check_filetype, (const uint8_t *data, int len), (data, len))
FORWARD(struct heif_context *, heif_context_alloc, (void), ())
FORWARD(void, heif_context_free, (struct heif_context * context), (context))
FORWARD(struct heif_error, heif_context_read_from_memory_without_copy,
        (struct heif_context * context, const void *mem, size_t size, const struct heif_reading_options *options),
        (context, mem, size, options))
FORWARD(struct heif_error, heif_context_get_primary_image_handle,
        (struct heif_context * context, struct heif_image_handle **handle), (context, handle))
FORWARD(int, heif_image_handle_has_alpha_channel, (const struct heif_image_handle *handle), (handle))
FORWARD(void, heif_image_handle_release, (const struct heif_image_handle *handle), (handle))
FORWARD(struct heif_error, heif_decode_image,
        (const struct heif_image_handle *handle, struct heif_image **image, enum heif_colorspace colorspace,
         enum heif_chroma chroma, const struct heif_decoding_options *options),
        (handle, image, colorspace, chroma, options))
FORWARD(int, heif_image_get_width, (const struct heif_image *image, enum heif_channel channel), (image, channel))
FORWARD(int, heif_image_get_height, (const struct heif_image *image, enum heif_channel channel), (image, channel))
FORWARD(const uint8_t *, heif_image_get_plane_readonly,
        (const struct heif_image *image, enum heif_channel channel, int *stride), (image, channel, stride))
FORWARD(void, heif_image_release, (const struct heif_image *image), (image))
