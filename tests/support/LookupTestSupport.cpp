/*
 * Loads recorded look-up answers from disk and paints a barcode into a video frame, so look-up
 * tests need neither network nor camera.
 */
#include "LookupTestSupport.h"

#include "lookup/Barcode.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QVideoFrame>

#include <cstring>

namespace LookupTestSupport {

QByteArray answer(const QString& name)
{
    QFile file(QStringLiteral(TK_ANSWERS_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no recorded answer %s", qPrintable(name));
    return file.readAll();
}

QVideoFrame cameraFrame(const QString& isbn)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawImage(100, 150, Barcode::ean13Picture(isbn, 420, 160));
    }
    QVideoFrame frame(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_BGRX8888));
    frame.map(QVideoFrame::WriteOnly);
    // Copied row by row because the frame may pad its lines beyond the picture's 640 * 4 = 2560
    // bytes.
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), picture.constScanLine(y), picture.width() * 4);
    frame.unmap();
    return frame;
}

} // namespace LookupTestSupport
