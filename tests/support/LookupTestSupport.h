#pragma once

#include <QByteArray>
#include <QString>

class QVideoFrame;

// What the look-up's tests share: the recorded answers of the library catalogues, and
// pictures of barcodes as a camera gives them.
namespace LookupTestSupport {

// A recorded answer from tests/core/lookup/answers/ ("openlibrary-isbn.json"); a missing one
// ends the test program.
QByteArray answer(const QString& name);

// A camera's frame showing the barcode of `isbn` on a white page.
QVideoFrame cameraFrame(const QString& isbn);

} // namespace LookupTestSupport
