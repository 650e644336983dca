/*
 * Turns the bytes of a HEIF picture into a QImage that owns its pixels. A cheap look at the
 * leading bytes turns away other formats, then a context, a handle to the primary image and a
 * decoded image are made in turn, each from the one before. Their deleters run in reverse order on
 * every return, and a step that fails gives a null image.
 */
#include "chat/HeifImage.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>

namespace HeifImage {

namespace {
struct ContextDeleter
{
    void operator()(heif_context *c) const { heif_context_free(c); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
struct ImageDeleter
{
    void operator()(heif_image *i) const { heif_image_release(i); }
};
} // namespace

bool canRead(const QByteArray &data)
{
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t *>(data.constData()), int(std::min<qsizetype>(data.size(), 64)));
    // "Maybe" passes too, so true is no promise that decoding works; read() still tests each step.
    return kind == heif_filetype_yes_supported || kind == heif_filetype_maybe;
}

QImage read(const QByteArray &data)
{
    if (!canRead(data))
        return {};
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context)
        return {};
    // The context refers to the caller's bytes instead of copying them, so data must stay
    // unchanged until the context is freed at return.
    if (heif_context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()), nullptr).code
        != heif_error_Ok)
        return {};
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    // The default options apply the file's rotation and mirror boxes.
    heif_image *rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code
        != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);

    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    // Rows may be padded, so the stride goes to QImage with the plane; width times 3 or 4 could
    // slant the picture.
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        return {};
    // The plane belongs to the decoded image: copy it before that is released.
    return QImage(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888).copy();
}

} // namespace HeifImage
