/*
 * Finds a book's ISBN in a picture and draws an EAN-13 as one, leaving decoding and encoding to
 * ZXing. The file reader loads and turns the image, then hands it to the in-memory search, and
 * both report failure by returning an empty text.
 */
#include "Barcode.h"

#include "catalogue/Isbn.h"

#include <QImage>
#include <QImageReader>

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

namespace Barcode {

QString isbnIn(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels, so `grey` must outlive it. The stride is passed because QImage
    // pads its rows to four bytes: 101 grey pixels take 104.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        // An add-on (the price code beside some ISBNs) comes after the thirteen digits.
        const QString digits = QString::fromStdString(result.text()).left(13);
        // left(13) passes a shorter text through unchanged, hence the size test.
        if (result.isValid() && Isbn::isValid(digits) && digits.size() == 13)
            return digits;
    }
    return {};
}

QString isbnInFile(const QString& path, QString* problem)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        *problem =
            QStringLiteral("%1 is not a picture that can be read (%2).").arg(path, reader.errorString());
        return {};
    }
    const QString isbn = isbnIn(picture);
    if (isbn.isEmpty())
        *problem =
            QStringLiteral("No book barcode (an EAN-13 beginning 978 or 979) was found in %1.").arg(path);
    return isbn;
}

QImage ean13Picture(const QString& digits, int width, int height)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::EAN13);
    writer.setMargin(10);
    const ZXing::BitMatrix bits = writer.encode(digits.toStdString(), width, height);
    // Sized from the matrix, which can be wider than asked when the bars need more room.
    QImage picture(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < bits.width(); ++x)
            line[x] = bits.get(x, y) ? 0 : 255;
    }
    return picture;
}

} // namespace Barcode
