#pragma once

#include "Result.h"

#include <QByteArrayView>
#include <QSize>

// What decoding a HEIF or AVIF file's primary picture would really allocate, known from the file
// before anything is decoded. The declared size ("ispe") is only the container's word: a decoder
// makes a tiled ("grid") picture at the size its grid data states, an overlay ("iovl") at its
// canvas size, and a coded picture at the frame size its bitstream states. Each of those sizes
// (of the picture, its tiles or inputs, and its alpha plane) must keep to PictureSizeLimit and
// agree with the size declared beside it; a picture coded in a way not followed here is refused.
namespace HeifDecodeCheck {

// A coded frame may be larger than its declared size by less than this on each side: it is
// padded to whole coding blocks (at most 64 pixels in HEVC) and cropped back.
constexpr int codingPadding = 64;

// What the check reads of coded data and configurations (and copies of data made of several
// extents), at most this many times the file's size. Each region is read once however many
// pictures use it, and an honest file's regions do not overlap, so it reads its file at most once
// over; a file whose pictures lie over one another runs out of this and is refused. With the work
// per item and per reference (a few steps each, and each takes bytes of the file), this bounds the
// check's time by the file's size whatever its structure.
constexpr qint64 bytesReadPerFileByte = 2;

// The primary picture's declared size (before rotation and cropping) when decoding it stays
// within what it declares and within the limit; otherwise why not. `bytesRead` (when given) is
// set to what the check read of the file, counted as above.
Result<QSize> check(QByteArrayView file, qint64 *bytesRead = nullptr);

} // namespace HeifDecodeCheck
