#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Connection;

// The pictures of the books (covers, spines, title pages, inscriptions, faults), kept inside
// the catalogue in tblBookPicture: any number a book, in order, each with its kind and
// caption, the original as the user gave it and a thumbnail made once beside it. A picture
// goes with its book.
namespace BookPictures {

enum class Kind
{
    FrontCover,
    Back,
    Spine,
    TitlePage,
    Inscription,
    Fault,
    Other
};
inline constexpr Kind allKinds[] = {Kind::FrontCover,  Kind::Back,  Kind::Spine, Kind::TitlePage,
                                    Kind::Inscription, Kind::Fault, Kind::Other};
// The kind as stored and shown ("front cover"); kindNamed() gives Other for a name it does not know.
QString kindName(Kind kind);
Kind kindNamed(const QString& name);

// The largest original kept: a camera's photo fits many times over.
inline constexpr qint64 maxOriginalBytes = 20 * 1024 * 1024;
// The thumbnail's longer side, in pixels.
inline constexpr int thumbnailSide = 256;

// A picture read and checked, ready to store: the original's bytes, its format ("jpeg",
// "png" or "webp"), its size as shown (camera orientation applied) and its thumbnail (JPEG).
struct Prepared
{
    QByteArray original;
    QString format;
    QSize size;
    QByteArray thumbnail;
};

// Reads a picture given as bytes; `name` names it in the reason. Nothing when it is too large,
// not JPEG, PNG or WebP, or cannot be read as an image: `reason` then says which.
std::optional<Prepared> prepare(const QByteArray& bytes, const QString& name, QString* reason);
// The same for a file.
std::optional<Prepared> prepareFile(const QString& path, QString* reason);
// A picture that exists only as an image (pasted from the clipboard): kept as PNG.
std::optional<Prepared> prepareImage(const QImage& image, QString* reason);

// The file name filter of the formats taken, for a file dialog.
QString fileFilter();
// The suffix a saved original takes ("jpg", "png", "webp").
QString suffixOf(const QString& format);

struct Picture
{
    qint64 id = 0;
    qint64 bookId = 0;
    int order = 0; // 1 for the first
    Kind kind = Kind::Other;
    QString caption;
    QString format;
    QSize size;
};

// Adds a picture after the book's others, in one transaction: a kill leaves the whole picture
// or none. A book's first picture is its front cover unless `kind` says otherwise. Returns
// its number. Throws DbError.
qint64 add(Connection& connection, qint64 bookId, const Prepared& picture, std::optional<Kind> kind = {},
           const QString& caption = {});
// The book's pictures in order, without their images. Throws DbError.
std::vector<Picture> ofBook(const Connection& connection, qint64 bookId);
// Each book's front cover (the first picture of that kind it has), without images, in book
// order. Throws DbError.
std::vector<Picture> frontCovers(const Connection& connection);
// The thumbnail of the book's first picture; empty when it has none. Throws DbError.
QByteArray firstThumbnail(const Connection& connection, qint64 bookId);
QByteArray thumbnail(const Connection& connection, qint64 pictureId);
// The original as stored; empty for a picture that is gone. Throws DbError.
QByteArray original(const Connection& connection, qint64 pictureId);
// Removes a picture; the book's later ones move up. Throws DbError.
void remove(Connection& connection, qint64 pictureId);
// Moves a picture one place earlier (-1) or later (+1) among its book's; at either end it
// stays. Throws DbError.
void move(Connection& connection, qint64 pictureId, int step);
void describe(Connection& connection, qint64 pictureId, Kind kind, const QString& caption);

// A stored thumbnail or original as an image (null when it cannot be read); one larger than
// `fitInto` (when given) is decoded straight to fit it, keeping its shape.
QImage decode(const QByteArray& bytes, QSize fitInto = {});

} // namespace BookPictures
