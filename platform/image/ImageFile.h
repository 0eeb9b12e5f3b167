#pragma once
// Pictures read and written by the extension of their file name: JPEG, PNG, BMP, ICO and
// JPEG-2000 (through OpenJPEG). A picture may carry a text of annotations in its text
// entry: a PNG text chunk or JPEG comments. BMP, ICO and JPEG-2000 have none; their
// annotations are dropped on writing and read back as empty.
//
//   QImage img; QString notes, error;
//   if (!image::ImageFile::load(path, img, &notes, &error)) ...
//   image::ImageFile::save(other, image::ImageFile::formatOf(other), img, notes, &error);

#include <QByteArray>
#include <QImage>
#include <QString>

namespace image {

class ImageFile {
public:
    enum Format { Unknown, Jpeg, Png, Bmp, Ico, Jp2, J2k };

    // By the extension of a file name or of a picture name such as ".JPG" (any case).
    static Format formatOf(const QString& nameOrPath);
    // Whether the format keeps annotations.
    static bool hasTextEntry(Format format);
    // For file choosers: every format we read, and one entry per format for writing
    // (JPEG first).
    static QString openFilter();
    static QString saveFilter();

    // The format comes from the extension; a file whose content is of another format we
    // know is still read. False with a message in `error` when nothing could be read.
    static bool load(const QString& path, QImage& image, QString* annotations = nullptr, QString* error = nullptr);
    static bool loadData(const QByteArray& data, Format format, QImage& image, QString* annotations = nullptr,
                         QString* error = nullptr);
    // Writes completely or not at all: a failure leaves a file already there as it was.
    static bool save(const QString& path, Format format, const QImage& image, const QString& annotations = {},
                     QString* error = nullptr);
    static bool saveData(QByteArray& data, Format format, const QImage& image, const QString& annotations = {},
                         QString* error = nullptr);

    // The key of our text chunk in PNG files, and the start of our comments in JPEG files.
    static QString annotationKey();
};

}  // namespace image
