#pragma once

#include <QByteArray>
#include <QImage>

// Reads a HEIC/HEIF picture (a phone's photo) with libheif, which Qt 6.4 on Debian cannot
// read itself. The primary image is decoded with its rotation and mirroring applied, so the
// picture stands as it was taken.
namespace HeifImage {

// Whether the bytes are a HEIF file libheif can decode.
bool canRead(const QByteArray &data);

// The decoded picture, or a null image when the bytes cannot be decoded.
QImage read(const QByteArray &data);

} // namespace HeifImage
