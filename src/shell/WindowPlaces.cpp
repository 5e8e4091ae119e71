/*
 * Turns window geometry into text for the settings store and back. The main window's state is kept
 * as Base64 in one fixed section, while screen places are four numbers under the window's name, in
 * a section derived from the catalogue's path. Reading a place checks it fully and yields nothing
 * when the text is absent or malformed.
 */
#include "WindowPlaces.h"

#include "window/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace WindowPlaces {
namespace {

const QString frameSection = QStringLiteral("MDIForm1");
const QString geometryKey = QStringLiteral("Geometry");

// One section per catalogue, named from its path (a path's slashes would nest sections).
QString placesSection(const QString& catalogue)
{
    // Made absolute and cleaned first, so "a/../b.mdb" and "b.mdb" share a section.
    const QString path = QDir::cleanPath(QFileInfo(catalogue).absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("Places-") + QString::fromLatin1(digest.left(16));
}

} // namespace

QByteArray frameGeometry()
{
    return QByteArray::fromBase64(Settings::get(frameSection, geometryKey).toLatin1());
}

void saveFrameGeometry(const QByteArray& geometry)
{
    Settings::save(frameSection, geometryKey, QString::fromLatin1(geometry.toBase64()));
}

std::optional<QRect> screenPlace(const QString& catalogue, const QString& windowName)
{
    // "10,20,800,600" gives four parts; an empty text gives one and is refused below.
    const QStringList parts = Settings::get(placesSection(catalogue), windowName).split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect place(values[0], values[1], values[2], values[3]);
    // The position may be negative, the size may not.
    if (place.width() <= 0 || place.height() <= 0)
        return std::nullopt;
    return place;
}

// The order x, y, width, height must match what screenPlace() reads.
void saveScreenPlace(const QString& catalogue, const QString& windowName, const QRect& place)
{
    Settings::save(
        placesSection(catalogue), windowName,
        QStringLiteral("%1,%2,%3,%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height()));
}

} // namespace WindowPlaces
