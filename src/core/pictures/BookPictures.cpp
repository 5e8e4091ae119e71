/*
 * Checks, stores, orders and decodes the pictures attached to books. A file, pasted image or byte
 * array passes through prepare(), which refuses what cannot be kept and otherwise returns the
 * unchanged original with its upright size and a JPEG thumbnail; add() then writes that to
 * tblBookPicture. Within a book PictureOrder counts from 1: add() appends, remove() closes the gap
 * and move() swaps neighbours, each in a transaction. Lists of pictures carry no image bytes;
 * those are fetched separately by thumbnail(), firstThumbnail() and original(), and decode() turns
 * them into an image.
 */
#include "BookPictures.h"

#include "store/Connection.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSqlQuery>

namespace BookPictures {
namespace {

// Read both ways, by kindName() and kindNamed(). The names are stored in PictureKind, so rewording
// one makes rows already written read back as Other.
struct KindText
{
    Kind kind;
    const char* name;
};
constexpr KindText kindTexts[] = {{Kind::FrontCover, "front cover"},
                                  {Kind::Back, "back"},
                                  {Kind::Spine, "spine"},
                                  {Kind::TitlePage, "title page"},
                                  {Kind::Inscription, "inscription"},
                                  {Kind::Fault, "fault"},
                                  {Kind::Other, "other"}};

const QStringList& formatsTaken()
{
    static const QStringList formats{QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")};
    return formats;
}

// The format the bytes begin as, by their signature: the three kept, and a few others a
// collector may have, to name them when they are refused; empty for anything else. Told here,
// not by Qt's image readers, which would load every image plugin to ask each one.
QString formatOf(const QByteArray& bytes)
{
    // The length is tested first because sliced() must not be given a position past the end; bytes
    // shorter than the signature simply do not match.
    const auto begins = [&bytes](QByteArrayView signature, qsizetype at = 0) {
        return bytes.size() >= at + signature.size() &&
               QByteArrayView(bytes).sliced(at).startsWith(signature);
    };
    if (begins("\xFF\xD8\xFF"))
        return QStringLiteral("jpeg");
    if (begins("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png");
    // RIFF is a container for sound and video too, so the type at byte 8 must match as well; bytes
    // 4 to 7 hold a length.
    if (begins("RIFF") && begins("WEBP", 8))
        return QStringLiteral("webp");
    if (begins("GIF8"))
        return QStringLiteral("gif");
    if (begins("BM"))
        return QStringLiteral("bmp");
    // The length 4 is given because this signature contains a zero byte, at which a view made from
    // the bare literal would end.
    if (begins("II*") || begins(QByteArrayView("MM\x00*", 4)))
        return QStringLiteral("tiff");
    if (begins("ftypheic", 4) || begins("ftypmif1", 4))
        return QStringLiteral("heic");
    return {};
}

QString megabytes(qint64 bytes)
{
    // In units of 1024 * 1024 bytes with one decimal: 2621440 bytes give "2.5".
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1);
}

// The thumbnail as stored: a JPEG, transparent parts on white (covers are printed on paper).
QByteArray encodeThumbnail(const QImage& scaled)
{
    QImage flat(scaled.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is encoded, so that all drawing is
        // finished by then.
        QPainter painter(&flat);
        painter.drawImage(0, 0, scaled);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.write(flat);
    return bytes;
}

QImage toThumbnailSize(const QImage& image)
{
    // A small picture is not enlarged. If the side were 200, a picture of 400 x 100 would become
    // 200 x 50.
    if (image.width() <= thumbnailSide && image.height() <= thumbnailSide)
        return image;
    return image.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The size as shown: a camera's photo taken sideways is turned upright.
QSize orientedSize(const QSize& stored, QImageIOHandler::Transformations transformation)
{
    // Qt's rotation by 270 degrees contains the 90 degree flag, so this one test covers both
    // sideways cases; a half turn keeps the size. A stored 4000 x 3000 turned sideways becomes
    // 3000 x 4000.
    return transformation.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

int nextOrder(const Connection& connection, qint64 bookId)
{
    // max() over no rows is null, so a book's first picture gets 1, which add() relies on to
    // recognise it. This belongs in the same transaction as the insert, or two additions could
    // take the same place.
    QSqlQuery query = connection.select(
        QStringLiteral("select ifnull(max(PictureOrder), 0) + 1 from tblBookPicture where BookID = ?"),
        {bookId});
    return query.next() ? query.value(0).toInt() : 1;
}

struct Place
{
    qint64 bookId = 0;
    int order = 0;
};

std::optional<Place> placeOf(const Connection& connection, qint64 pictureId)
{
    QSqlQuery query = connection.select(
        QStringLiteral("select BookID, PictureOrder from tblBookPicture where PictureID = ?"), {pictureId});
    if (!query.next())
        return std::nullopt;
    return Place{query.value(0).toLongLong(), query.value(1).toInt()};
}

// The statement must select one column and take one bound key. A missing row and a null column
// both give empty bytes.
QByteArray blobOf(const Connection& connection, const QString& statement, qint64 key)
{
    QSqlQuery query = connection.select(statement, {key});
    return query.next() ? query.value(0).toByteArray() : QByteArray();
}

// No caption is stored as none.
QVariant captionValue(const QString& caption)
{
    return caption.isEmpty() ? QVariant() : QVariant(caption);
}

} // namespace

QString kindName(Kind kind)
{
    for (const KindText& text : kindTexts) {
        if (text.kind == kind)
            return QLatin1String(text.name);
    }
    return QStringLiteral("other");
}

Kind kindNamed(const QString& name)
{
    for (const KindText& text : kindTexts) {
        if (name.compare(QLatin1String(text.name), Qt::CaseInsensitive) == 0)
            return text.kind;
    }
    return Kind::Other;
}

std::optional<Prepared> prepare(const QByteArray& bytes, const QString& name, QString* reason)
{
    const auto refuse = [&](const QString& why) {
        if (reason)
            *reason = QStringLiteral("'%1' %2").arg(name, why);
        return std::nullopt;
    };
    if (bytes.size() > maxOriginalBytes)
        return refuse(QStringLiteral("is %1 MB: a picture of at most %2 MB is kept.")
                          .arg(megabytes(bytes.size()), megabytes(maxOriginalBytes)));
    if (bytes.isEmpty())
        return refuse(QStringLiteral("is empty: it holds no picture."));
    const QString format = formatOf(bytes);
    if (!formatsTaken().contains(format))
        return refuse(format.isEmpty()
                          ? QStringLiteral("is not a picture Tomekeep can read (JPEG, PNG or WebP).")
                          : QStringLiteral("is a %1 picture: Tomekeep keeps JPEG, PNG and WebP.")
                                .arg(format.toUpper()));
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format.toLatin1());
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isEmpty())
        return refuse(QStringLiteral("cannot be read as a picture: ") + reader.errorString());
    // Only the thumbnail is decoded: a JPEG decodes straight at a fraction of its size. The
    // whole picture is still read, so a damaged one is refused here.
    if (stored.width() > thumbnailSide || stored.height() > thumbnailSide)
        reader.setScaledSize(stored.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return refuse(QStringLiteral("cannot be read as a picture: ") + reader.errorString());
    Prepared prepared;
    prepared.original = bytes;
    prepared.format = format;
    // read() has turned the image, but `stored` is the size before turning; the size kept is the
    // one a viewer sees.
    prepared.size = orientedSize(stored, reader.transformation());
    prepared.thumbnail = encodeThumbnail(toThumbnailSize(image));
    return prepared;
}

std::optional<Prepared> prepareFile(const QString& path, QString* reason)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // Tested before reading, so that a huge file is not loaded into memory. A missing file has
    // size 0 here and is refused when it cannot be opened below.
    if (file.size() > maxOriginalBytes) {
        if (reason)
            *reason = QStringLiteral("'%1' is %2 MB: a picture of at most %3 MB is kept.")
                          .arg(name, megabytes(file.size()), megabytes(maxOriginalBytes));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = QStringLiteral("'%1' cannot be read: %2").arg(name, file.errorString());
        return std::nullopt;
    }
    return prepare(file.readAll(), name, reason);
}

std::optional<Prepared> prepareImage(const QImage& image, QString* reason)
{
    if (image.isNull()) {
        if (reason)
            *reason = QStringLiteral("The clipboard holds no picture.");
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless. The bytes then go through the same tests as a file's, so a pasted picture
    // can be refused for its size too.
    image.save(&buffer, "png");
    return prepare(bytes, QStringLiteral("The picture pasted"), reason);
}

QString fileFilter()
{
    return QStringLiteral("Pictures (*.jpg *.jpeg *.png *.webp);;All files (*)");
}

QString suffixOf(const QString& format)
{
    return format == u"jpeg" ? QStringLiteral("jpg") : format;
}

qint64 add(Connection& connection, qint64 bookId, const Prepared& picture, std::optional<Kind> kind,
           const QString& caption)
{
    qint64 id = 0;
    connection.inTransaction([&] {
        const int order = nextOrder(connection, bookId);
        // With no kind given, a book's first picture becomes its front cover and later ones Other;
        // a kind that is given wins even for the first.
        const Kind chosen = kind.value_or(order == 1 ? Kind::FrontCover : Kind::Other);
        connection.execute(
            QStringLiteral("insert into tblBookPicture (BookID, PictureOrder, PictureKind, PictureCaption, "
                           "PictureFormat, PictureWidth, PictureHeight, PictureThumbnail, PictureOriginal) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {bookId, order, kindName(chosen), captionValue(caption), picture.format, picture.size.width(),
             picture.size.height(), picture.thumbnail, picture.original});
        QSqlQuery last = connection.select(QStringLiteral("select last_insert_rowid()"));
        id = last.next() ? last.value(0).toLongLong() : 0;
    });
    return id;
}

namespace {

// The pictures a query of the columns below finds, in its order.
std::vector<Picture> picturesOf(const Connection& connection, const QString& where,
                                const QVariantList& values)
{
    // `where` becomes part of the SQL text, so it must be a fixed clause, with anything variable
    // in `values`. The image columns are left out so that listing pictures does not load their
    // bytes.
    QSqlQuery query = connection.select(
        QStringLiteral("select PictureID, BookID, PictureOrder, PictureKind, PictureCaption, PictureFormat, "
                       "PictureWidth, PictureHeight from tblBookPicture ") +
            where,
        values);
    std::vector<Picture> pictures;
    while (query.next()) {
        Picture& p = pictures.emplace_back();
        p.id = query.value(0).toLongLong();
        p.bookId = query.value(1).toLongLong();
        p.order = query.value(2).toInt();
        p.kind = kindNamed(query.value(3).toString());
        p.caption = query.value(4).toString();
        p.format = query.value(5).toString();
        p.size = QSize(query.value(6).toInt(), query.value(7).toInt());
    }
    // next() returns false both at the end and on an error, so without this call a read broken off
    // would pass for a shorter list.
    connection.throwIfCutShort(query);
    return pictures;
}

} // namespace

std::vector<Picture> ofBook(const Connection& connection, qint64 bookId)
{
    return picturesOf(connection, QStringLiteral("where BookID = ? order by PictureOrder"), {bookId});
}

std::vector<Picture> frontCovers(const Connection& connection)
{
    std::vector<Picture> covers;
    for (Picture& picture :
         picturesOf(connection, QStringLiteral("where PictureKind = ? order by BookID, PictureOrder"),
                    {kindName(Kind::FrontCover)})) {
        // Rows are sorted by book and then by order, so comparing with the last cover kept is
        // enough. A book with front covers at orders 1 and 3 keeps the one at 1; a book with none
        // is absent from the result.
        if (covers.empty() || covers.back().bookId != picture.bookId)
            covers.push_back(std::move(picture));
    }
    return covers;
}

QByteArray firstThumbnail(const Connection& connection, qint64 bookId)
{
    // Takes the first picture whatever its kind, unlike frontCovers().
    return blobOf(connection,
                  QStringLiteral("select PictureThumbnail from tblBookPicture where BookID = ? "
                                 "order by PictureOrder limit 1"),
                  bookId);
}

QByteArray thumbnail(const Connection& connection, qint64 pictureId)
{
    return blobOf(connection,
                  QStringLiteral("select PictureThumbnail from tblBookPicture where PictureID = ?"),
                  pictureId);
}

QByteArray original(const Connection& connection, qint64 pictureId)
{
    return blobOf(connection,
                  QStringLiteral("select PictureOriginal from tblBookPicture where PictureID = ?"),
                  pictureId);
}

void remove(Connection& connection, qint64 pictureId)
{
    connection.inTransaction([&] {
        // The place must be read before the row is deleted, as the update needs it. Deleting order
        // 2 of 1, 2, 3, 4 turns 3 into 2 and 4 into 3.
        const std::optional<Place> place = placeOf(connection, pictureId);
        if (!place)
            return;
        connection.execute(QStringLiteral("delete from tblBookPicture where PictureID = ?"), {pictureId});
        connection.execute(QStringLiteral("update tblBookPicture set PictureOrder = PictureOrder - 1 "
                                          "where BookID = ? and PictureOrder > ?"),
                           {place->bookId, place->order});
    });
}

void move(Connection& connection, qint64 pictureId, int step)
{
    connection.inTransaction([&] {
        const std::optional<Place> place = placeOf(connection, pictureId);
        if (!place || step == 0)
            return;
        // Only the sign of step counts: 5 moves by one place, as 1 does.
        const int target = place->order + (step < 0 ? -1 : 1);
        const int swapped = connection.execute(
            QStringLiteral(
                "update tblBookPicture set PictureOrder = ? where BookID = ? and PictureOrder = ?"),
            {place->order, place->bookId, target});
        // At either end no neighbour has the target order and nothing changes. Moving order 2 to 3
        // first sets the neighbour at 3 to 2; both then hold 2, so this picture is picked by its
        // id.
        if (swapped > 0)
            connection.execute(
                QStringLiteral("update tblBookPicture set PictureOrder = ? where PictureID = ?"),
                {target, pictureId});
    });
}

void describe(Connection& connection, qint64 pictureId, Kind kind, const QString& caption)
{
    connection.execute(
        QStringLiteral("update tblBookPicture set PictureKind = ?, PictureCaption = ? where PictureID = ?"),
        {kindName(kind), captionValue(caption), pictureId});
}

QImage decode(const QByteArray& bytes, QSize fitInto)
{
    if (bytes.isEmpty())
        return {};
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatOf(bytes).toLatin1());
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (fitInto.isValid() && stored.isValid()) {
        // Turned upright after decoding: the size to decode at is the stored one's.
        const QSize upright = orientedSize(stored, reader.transformation());
        if (upright.width() > fitInto.width() || upright.height() > fitInto.height()) {
            const QSize fitted = upright.scaled(fitInto, Qt::KeepAspectRatio);
            // setScaledSize() applies before the turning, so a turned picture needs the fitted
            // size with its sides swapped. Stored 4000 x 3000 is upright 3000 x 4000; to fit 600 x
            // 800 it is decoded at 800 x 600 and turned to 600 x 800. A turned square takes the
            // first branch, where swapping would change nothing.
            reader.setScaledSize(upright == stored ? fitted : fitted.transposed());
        }
    }
    return reader.read();
}

} // namespace BookPictures
