/*
 * Carries the pictures of a catalogue out to a folder and back. exportTo writes each original to a
 * file and returns the text of the table that describes them, leaving the caller to store it;
 * importFrom reads that table, prepares each picture from its file and inserts a row for it. Both
 * rest on the column order in columns(). Export reports a file that fails through its return value
 * and `error`, while import throws ImportRefused, possibly after some rows are in, which is why it
 * needs the caller's transaction.
 */
#include "PictureFiles.h"

#include "Csv.h"
#include "FileWriter.h"
#include "pictures/BookPictures.h"
#include "store/Connection.h"
#include "store/RowReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace PictureFiles {
namespace {

// The columns of the table file, in order; PictureFile names the picture's file.
const QStringList& columns()
{
    // The order is relied on by position: exportTo builds its records in it, and importFrom asks
    // for column 4 as the caption and 8 as the file name. A change here has to be made in those
    // places too.
    static const QStringList names{"PictureID",    "BookID",         "PictureOrder",
                                   "PictureKind",  "PictureCaption", "PictureFormat",
                                   "PictureWidth", "PictureHeight",  "PictureFile"};
    return names;
}

// Book 42's picture of order 1 in JPEG becomes "Book42-1.jpg". The picture's own number is not
// part of the name, so book and order must be unique together. A new suffix also has to go into
// the pattern below, or later exports will not clear such files away.
QString fileNameFor(qint64 bookId, int order, const QString& format)
{
    return QStringLiteral("Book%1-%2.%3").arg(bookId).arg(order).arg(BookPictures::suffixOf(format));
}

// Files a former export wrote: the only ones this one removes.
bool isPictureFileName(const QString& name)
{
    // Anchored at both ends and sensitive to case, so a collector's own "Book42-front.jpg" or
    // "cover.jpg" is left alone.
    static const QRegularExpression pattern(QStringLiteral("^Book\\d+-\\d+\\.(jpg|png|webp)$"));
    return pattern.match(name).hasMatch();
}

// entryList gives a finished list, so removing files does not disturb the loop. A file that cannot
// be removed stays, and the export still succeeds.
void removeFormerFiles(QDir pictures, const QSet<QString>& written)
{
    for (const QString& name : pictures.entryList(QDir::Files)) {
        if (isPictureFileName(name) && !written.contains(name))
            pictures.remove(name);
    }
}

} // namespace

std::optional<QString> exportTo(const Connection& catalogue, const QString& folder, QString* error)
{
    const QDir pictures(QDir(folder).filePath(QLatin1String(folderName)));
    // mkpath also succeeds when the folder is there already, so exporting over a former export
    // works.
    if (!QDir().mkpath(pictures.path())) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.")
                         .arg(QDir::toNativeSeparators(pictures.path()));
        return std::nullopt;
    }
    // The header goes in even when there are no pictures, since importFrom refuses a table without
    // one.
    QString text = Csv::record(columns());
    QSet<QString> written;
    // One picture at a time: a large collection's pictures are never all in memory.
    RowReader rows(
        catalogue,
        QStringLiteral("select PictureID, BookID, PictureOrder, PictureKind, PictureCaption, PictureFormat, "
                       "PictureWidth, PictureHeight, PictureOriginal from tblBookPicture order by rowid"));
    // The numbers given to `rows` follow the select list: 5 is the format and 8 the original's
    // bytes.
    while (rows.next()) {
        const QString format = rows.text(5);
        const QString name = fileNameFor(rows.integer(1), int(rows.integer(2)), format);
        QString reason;
        if (!FileWriter::writeFile(pictures.filePath(name), rows.value(8).toByteArray(), &reason)) {
            if (error)
                *error =
                    QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(pictures.filePath(name)), reason);
            return std::nullopt;
        }
        written.insert(name);
        // A null caption is passed as a null QString, apart from an empty one; importFrom tells
        // the two apart by the quotes around the field.
        text += Csv::record({QString::number(rows.integer(0)), QString::number(rows.integer(1)),
                             QString::number(rows.integer(2)), rows.text(3),
                             rows.isNull(4) ? QString() : rows.text(4), format,
                             QString::number(rows.integer(6)), QString::number(rows.integer(7)), name});
    }
    // Left until every picture is written, so an export that fails midway removes nothing. If book
    // 42 had two pictures and now has one, "Book42-2.jpg" goes here.
    removeFormerFiles(pictures, written);
    return text;
}

void importFrom(Connection& catalogue, const QString& folder)
{
    const QString tableFile = QLatin1String(table) + QStringLiteral(".csv");
    QFile file(QDir(folder).filePath(tableFile));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw ImportRefused{QStringLiteral("%1 cannot be read: %2").arg(file.fileName(), file.errorString())};
    const Csv::Table read = Csv::parse(Csv::decode(file.readAll()));
    if (!read.error.isEmpty())
        throw ImportRefused{tableFile + QStringLiteral(": ") + read.error};
    // A file with no records is refused, but one with only the header is a valid table of no
    // pictures.
    if (read.records.isEmpty())
        throw ImportRefused{tableFile + QStringLiteral(" has no header row.")};
    // The header names the columns, in any order and letter case.
    QList<int> fieldOf;
    const QStringList header = read.records.first().texts();
    // fieldOf[i] becomes the place in the file of columns()[i]: if PictureFile is the first
    // heading, fieldOf[8] is 0. Extra columns are ignored, the first of two equal headings is
    // used, and a missing one stops the import before any row is inserted.
    for (const QString& column : columns()) {
        const auto found = std::find_if(header.cbegin(), header.cend(), [&](const QString& name) {
            return name.trimmed().compare(column, Qt::CaseInsensitive) == 0;
        });
        if (found == header.cend())
            throw ImportRefused{QStringLiteral("%1 has no column %2.").arg(tableFile, column)};
        fieldOf << int(found - header.cbegin());
    }
    const QDir pictures(QDir(folder).filePath(QLatin1String(folderName)));
    for (qsizetype r = 1; r < read.records.size(); ++r) {
        const Csv::Record& record = read.records[r];
        if (record.isBlank())
            continue;
        // The record's own line is used because `r` counts records, and a quoted field may run
        // over several lines.
        const QString where = QStringLiteral("%1, line %2").arg(tableFile).arg(record.line);
        // A row may be shorter than the header; its missing fields read as empty text, which
        // `number` and the file name check then refuse where a value is needed.
        const auto text = [&](int column) {
            const int field = fieldOf[column];
            return field < record.fields.size() ? record.fields[field].text : QString();
        };
        // Nothing is no caption; a quoted empty field is empty text.
        const int captionField = fieldOf[4];
        const bool captionGiven =
            captionField < record.fields.size() &&
            (record.fields[captionField].quoted || !record.fields[captionField].text.isEmpty());
        const auto number = [&](int column) {
            bool ok = false;
            const qint64 value = text(column).toLongLong(&ok);
            if (!ok)
                throw ImportRefused{QStringLiteral("%1: %2 is not a number: '%3'.")
                                        .arg(where, columns()[column], text(column))};
            return value;
        };
        // A bare file name: a row never reaches outside the Pictures folder.
        const QString name = text(8);
        // "../a.jpg" differs from its own last part, "a.jpg", and is refused. ".." equals its last
        // part, so the test for a leading dot is needed as well.
        if (name.isEmpty() || QFileInfo(name).fileName() != name || name.startsWith(u'.'))
            throw ImportRefused{
                QStringLiteral("%1: '%2' does not name a file of the Pictures folder.").arg(where, name)};
        QString reason;
        // Format, width and height are taken from the picture file itself; the table's values for
        // them are not used, though their columns must be there.
        const auto picture = BookPictures::prepareFile(pictures.filePath(name), &reason);
        if (!picture)
            throw ImportRefused{where + QStringLiteral(": ") + reason};
        // The numbers from the table are kept, so a picture keeps its PictureID and its book. A
        // given caption whose text is a null QString is turned into an empty one, as a null string
        // would be stored as NULL and read as no caption.
        catalogue.execute(
            QStringLiteral(
                "insert into tblBookPicture (PictureID, BookID, PictureOrder, PictureKind, PictureCaption, "
                "PictureFormat, PictureWidth, PictureHeight, PictureThumbnail, PictureOriginal) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {number(0), number(1), number(2), BookPictures::kindName(BookPictures::kindNamed(text(3))),
             captionGiven ? QVariant(text(4).isNull() ? QStringLiteral("") : text(4)) : QVariant(),
             picture->format, picture->size.width(), picture->size.height(), picture->thumbnail,
             picture->original});
    }
}

} // namespace PictureFiles
