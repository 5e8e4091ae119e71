#pragma once

#include <QString>

class QImage;

// Barcodes in pictures: a photo of a book's back, or a frame of a camera.
namespace Barcode {

// The ISBN of the first book barcode (an EAN-13 that begins 978 or 979, with a right check
// digit) in `picture`, looked for also turned and in a poor picture; empty when there is none.
QString isbnIn(const QImage& picture);

// The ISBN of the barcode in the picture file `path` (turned as the camera held it); empty,
// with `problem` saying why, when the file is no readable picture or shows no book barcode.
QString isbnInFile(const QString& path, QString* problem);

// An EAN-13 as a picture, black bars on white, `width` pixels wide: for tests and for showing
// a book's ISBN as a barcode.
QImage ean13Picture(const QString& digits, int width, int height);

} // namespace Barcode
