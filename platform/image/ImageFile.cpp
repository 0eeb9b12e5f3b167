/*
 * Moves pictures between files, byte arrays and QImage. load() and save() only add file handling
 * around loadData() and saveData(), which pass JPEG-2000 to its own codec and the other formats to
 * Qt. The annotation text travels beside the image: for PNG it is a text of the image itself, for
 * JPEG it is put into the stream after Qt has encoded it. The caller's image, annotations and data
 * are assigned only once everything before has succeeded.
 */
#include "platform/image/ImageFile.h"

#include "platform/image/Jpeg2000.h"
#include "platform/image/JpegComments.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace image {

namespace {

constexpr int JpegQuality = 90;  // a picture is saved again at every edit

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Reading and writing must agree on this prefix: joined() finds our comments by it and replace()
// removes the old ones by it.
QByteArray commentPrefix() { return ImageFile::annotationKey().toUtf8() + ": "; }

bool isJpeg(const QByteArray& b) { return b.size() > 2 && quint8(b[0]) == 0xFF && quint8(b[1]) == 0xD8; }
bool isPng(const QByteArray& b) { return b.startsWith("\x89PNG\r\n\x1a\n"); }

// A null name means two things: loadData() then lets Qt detect the format from the content, while
// saveData() refuses to write.
const char* qtFormat(ImageFile::Format f) {
    switch (f) {
    case ImageFile::Jpeg: return "jpeg";
    case ImageFile::Png: return "png";
    case ImageFile::Bmp: return "bmp";
    case ImageFile::Ico: return "ico";
    default: return nullptr;
    }
}

// JPEG and BMP keep no transparency: what was transparent becomes white, not black.
QImage opaque(const QImage& img) {
    // The new image below starts without resolution or texts, so both are copied by hand. White
    // goes in before the drawing, which blends over it: black at half opacity ends up mid grey.
    if (!img.hasAlphaChannel()) return img;
    QImage out(img.size(), QImage::Format_RGB32);
    out.setDotsPerMeterX(img.dotsPerMeterX());
    out.setDotsPerMeterY(img.dotsPerMeterY());
    for (const QString& key : img.textKeys()) out.setText(key, img.text(key));
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, img);
    return out;
}

// Each call opens a fresh buffer, so a second try with another format starts again at the first
// byte.
bool readQt(const QByteArray& data, const char* format, QImage& img, QString* error) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (reader.read(&img)) return true;
    return fail(error, reader.errorString());
}

}  // namespace

QString ImageFile::annotationKey() { return QStringLiteral("EmrAnnotations"); }

ImageFile::Format ImageFile::formatOf(const QString& nameOrPath) {
    // Only the part after the last dot counts. A dot in a folder name does no harm: "/a.b/pic"
    // gives "b/pic", which matches nothing and is Unknown.
    const int dot = nameOrPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return Unknown;
    const QString ext = nameOrPath.mid(dot + 1).toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe") ||
        ext == QLatin1String("jfif"))
        return Jpeg;
    if (ext == QLatin1String("png")) return Png;
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib")) return Bmp;
    if (ext == QLatin1String("ico")) return Ico;
    if (ext == QLatin1String("jp2")) return Jp2;
    if (ext == QLatin1String("j2k") || ext == QLatin1String("j2c") || ext == QLatin1String("jpc")) return J2k;
    return Unknown;
}

bool ImageFile::hasTextEntry(Format format) { return format == Jpeg || format == Png; }

QString ImageFile::openFilter() {
    return QStringLiteral("图像文件 (*.jpg *.jpeg *.jpe *.png *.bmp *.dib *.ico *.jp2 *.j2k *.j2c *.jpc);;所有文件 (*)");
}

QString ImageFile::saveFilter() {
    return QStringLiteral("JPEG (*.jpg *.jpeg);;PNG (*.png);;BMP (*.bmp);;ICO (*.ico);;JPEG 2000 (*.jp2);;"
                          "JPEG 2000 码流 (*.j2k)");
}

bool ImageFile::load(const QString& path, QImage& image, QString* annotations, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(error, f.errorString());
    return loadData(f.readAll(), formatOf(path), image, annotations, error);
}

bool ImageFile::loadData(const QByteArray& data, Format format, QImage& image, QString* annotations,
                         QString* error) {
    QImage img;
    QString notes;
    // The first bytes decide here, before the extension is looked at, so a JPEG-2000 stream under
    // another name still reaches its codec.
    if (Jpeg2000::isJp2(data) || Jpeg2000::isCodestream(data)) {
        img = Jpeg2000::decode(data, error);
        if (img.isNull()) return false;
    } else {
        // The extension is tried first; a file of another known format is still read.
        if (!readQt(data, qtFormat(format), img, error) && (!qtFormat(format) || !readQt(data, nullptr, img, error)))
            return false;
        // The content also decides where the notes come from: a PNG named "a.jpg" has them read
        // from its text chunk.
        if (isJpeg(data)) {
            notes = QString::fromUtf8(JpegComments::joined(JpegComments::read(data), commentPrefix()));
        } else if (isPng(data)) {
            notes = img.text(annotationKey());
        }
        // The text goes to the caller; an image saved later carries only what it is given.
        if (!img.text(annotationKey()).isEmpty()) img.setText(annotationKey(), QString());
    }
    image = img;
    if (annotations) *annotations = notes;
    return true;
}

bool ImageFile::saveData(QByteArray& data, Format format, const QImage& image, const QString& annotations,
                         QString* error) {
    if (image.isNull()) return fail(error, QStringLiteral("no picture to save"));
    // Must come before the qtFormat() check, which has no name for these two and would refuse
    // them.
    if (format == Jp2 || format == J2k) return Jpeg2000::encode(image, format == J2k, data, error);
    const char* qt = qtFormat(format);
    if (!qt) return fail(error, QStringLiteral("unknown picture format"));
    // The copy shares its pixels with the caller's image; setText() detaches it, so the caller's
    // texts stay as they are.
    QImage img = format == Jpeg || format == Bmp ? opaque(image) : image;
    if (format == Png) img.setText(annotationKey(), annotations);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qt);
    if (format == Jpeg) writer.setQuality(JpegQuality);
    if (!writer.write(img)) return fail(error, writer.errorString());
    // Works on the finished stream, as Qt has to write the segments first. Empty annotations still
    // pass through, which strips older comments of ours.
    if (format == Jpeg) {
        bytes = JpegComments::replace(bytes, commentPrefix(), annotations.toUtf8());
        if (bytes.isEmpty()) return fail(error, QStringLiteral("JPEG stream not understood"));
    }
    data = bytes;
    return true;
}

bool ImageFile::save(const QString& path, Format format, const QImage& image, const QString& annotations,
                     QString* error) {
    QByteArray bytes;
    if (!saveData(bytes, format, image, annotations, error)) return false;
    // QSaveFile writes to a temporary file that takes the place of the target only at commit();
    // without it the old file stays. The permissions are set before the bytes go in, so the
    // content is not readable to others in between.
    QSaveFile f(path);
    // A picture of a record is its owner's alone.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(bytes) != bytes.size() || !f.commit())
        return fail(error, f.errorString());
    return true;
}

}  // namespace image
