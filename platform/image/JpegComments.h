#pragma once
// Comment segments (COM) of a JPEG stream. Qt writes an image's texts as one comment each
// and drops one longer than a segment holds; annotations can be longer, so they are
// written here, split over as many segments as they need.

#include <QByteArray>
#include <QList>

namespace image {

class JpegComments {
public:
    // The bodies of the comment segments before the image data, in file order.
    static QList<QByteArray> read(const QByteArray& jpeg);
    // The stream with every comment that starts with `prefix` taken out and, when `text`
    // is not empty, comments holding prefix + a part of `text` put in after the header
    // segments (SOI and an APP0 that follows it). Empty when `jpeg` is no JPEG stream.
    static QByteArray replace(const QByteArray& jpeg, const QByteArray& prefix, const QByteArray& text);
    // The parts after `prefix` of the comments that start with it, joined in order.
    static QByteArray joined(const QList<QByteArray>& comments, const QByteArray& prefix);
};

}  // namespace image
