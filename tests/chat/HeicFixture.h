/*
 * Turns a QImage into HEIC bytes in memory through libheif: the pixels are copied into a libheif
 * RGB image, encoded as HEVC with the requested turn, and collected by a writer callback. A step
 * that reports an error leads to an empty result, so callers can test for that and do without the
 * photo.
 */
#pragma once

#include <QByteArray>
#include <QImage>

#include <libheif/heif.h>

// A phone's HEIC photo, made with libheif's own encoder: the picture as the sensor stored it, and
// the turn (EXIF numbering) the file tells a viewer to apply. Empty when no HEVC encoder is there.
inline QByteArray heicBytes(const QImage &stored, heif_orientation turn = heif_orientation_normal)
{
    QByteArray out;
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    const QImage rgb = stored.convertToFormat(QImage::Format_RGB888);
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok) {
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Rows are copied one by one because both sides may pad them: 5 pixels are 15 bytes of
        // RGB888, but QImage aligns the row to 16, and libheif reports its own stride.
        for (int y = 0; y < rgb.height(); ++y)
            memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_encoding_options *options = heif_encoding_options_alloc();
        options->image_orientation = turn;
        if (heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok) {
            // libheif takes a plain C function pointer, so the lambda captures nothing and gets
            // the output array through the user pointer.
            heif_writer writer{1, [](heif_context *, const void *data, size_t size, void *target) {
                                   static_cast<QByteArray *>(target)->append(static_cast<const char *>(data), qsizetype(size));
                                   return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                               }};
            if (heif_context_write(context, &writer, &out).code != heif_error_Ok)
                out.clear();
        }
        heif_encoding_options_free(options);
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}
