#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

// Pictures made for the tests: a landscape image in each format, and a JPEG whose EXIF says
// the camera was held sideways.
namespace PictureSamples {

inline QImage landscape(int width = 400, int height = 200)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 4, height, Qt::yellow);
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// A JPEG with an EXIF block saying "turn 90 degrees clockwise to show" (orientation 6).
inline QByteArray sidewaysJpeg(const QImage& image)
{
    const QByteArray jpeg = encoded(image, "jpeg");
    const QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08"
                          "\x00\x01"                         // one entry
                          "\x01\x12\x00\x03\x00\x00\x00\x01" // orientation, SHORT, one value
                          "\x00\x06\x00\x00"                 // 6
                          "\x00\x00\x00\x00",                // no further IFD
                          26);
    const QByteArray exif = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = int(exif.size()) + 2;
    QByteArray app1("\xff\xe1", 2);
    app1.append(char(length >> 8)).append(char(length & 0xff)).append(exif);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

} // namespace PictureSamples
