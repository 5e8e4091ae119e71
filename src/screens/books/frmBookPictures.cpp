/*
 * Browses one book's pictures one at a time and saves changes to the kind and caption of the one
 * shown. showBook() reads the book's rows into m_pictures, showPicture() fetches and decodes the
 * original at m_shown and fills the controls, and fitImage() draws the decoded m_image to suit the
 * label. The buttons, a newly chosen book and a changed catalogue all end in showPicture(), which
 * keeps m_shown within the list. saveDescription() and saveShown() work on m_pictures[m_shown], so
 * both turn back first when the list is empty.
 */
#include "frmBookPictures.h"

#include "FileWriter.h"
#include "catalogue/ScreenStatements.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "tools/SharedCatalogue.h"
#include "window/FileDialogs.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

const QString windowCaption = QStringLiteral("Book Pictures");

} // namespace

frmBookPictures::frmBookPictures(QWidget* parent)
    : ChildWindow(QStringLiteral("frmBookPictures"), windowCaption, parent)
{
    createControls();
    resize(640, 600);
}

void frmBookPictures::createControls()
{
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblBookTitle"));
    QFont heading = m_title->font();
    heading.setBold(true);
    m_title->setFont(heading);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("imgPicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(200, 200);
    // With the size hint ignored, the label takes the room the layout gives it. Otherwise the
    // pixmap's own size would feed back into the layout and a large picture would hold the window
    // open.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("lblPicturePosition"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cboPictureKind"));
    // The kind's number goes in as the item's data: showPicture() finds the entry by it and
    // saveDescription() reads it back, so neither depends on the text or the position in the list.
    for (const BookPictures::Kind kind : BookPictures::allKinds)
        m_kind->addItem(BookPictures::kindName(kind), int(kind));
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("txtPictureCaption"));
    m_caption->setPlaceholderText(QStringLiteral("Caption"));
    m_caption->setMaxLength(255);
    m_previous = new QPushButton(QStringLiteral("Previous"), this);
    m_previous->setObjectName(QStringLiteral("cmdPreviousPicture"));
    m_next = new QPushButton(QStringLiteral("Next"), this);
    m_next->setObjectName(QStringLiteral("cmdNextPicture"));
    m_save = new QPushButton(QStringLiteral("Save As…"), this);
    m_save->setObjectName(QStringLiteral("cmdSavePicture"));
    m_save->setToolTip(QStringLiteral("Save the picture shown to a file, as it was given"));
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));

    auto* description = new QHBoxLayout;
    description->addWidget(m_position);
    description->addWidget(m_kind);
    description->addWidget(m_caption, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_picture, 1);
    layout->addLayout(description);
    layout->addLayout(buttons);

    connect(m_previous, &QPushButton::clicked, this, [this] { showPicture(m_shown - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPicture(m_shown + 1); });
    connect(m_save, &QPushButton::clicked, this, &frmBookPictures::askAndSave);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // activated and editingFinished come from the user's actions, not from setCurrentIndex() or
    // setText(), so showPicture() can fill both controls without setting off a save.
    connect(m_kind, &QComboBox::activated, this, &frmBookPictures::saveDescription);
    connect(m_caption, &QLineEdit::editingFinished, this, &frmBookPictures::saveDescription);
}

// With a main window the host supplies the screen and `from` is not used. Without one, `from`
// becomes the parent and is dereferenced, so it must not be null then.
frmBookPictures* frmBookPictures::showFor(QWidget* from, qint64 bookId, int index)
{
    frmBookPictures* window = nullptr;
    if (ScreenHost* host = ScreenHost::instance()) {
        window = qobject_cast<frmBookPictures*>(host->showScreen(QStringLiteral("frmBookPictures")));
    } else {
        // A screen on its own (no main window): the pictures open as a window over it.
        window = from->findChild<frmBookPictures*>(QString(), Qt::FindDirectChildrenOnly);
        // A window still open over `from` is used again for the new book. One that was closed has
        // been deleted, so a fresh one is made.
        if (!window) {
            window = new frmBookPictures(from);
            window->setWindowFlag(Qt::Window);
            window->setAttribute(Qt::WA_DeleteOnClose);
        }
        window->show();
    }
    if (window)
        window->showBook(bookId, index);
    return window;
}

bool frmBookPictures::settleEdit()
{
    saveDescription();
    return true;
}

void frmBookPictures::catalogueChanged(qint64)
{
    // The same book is read again whatever id is passed. If pictures have gone, the index is
    // pulled back: with the fifth of five shown (index 4) and four left, index 3 is shown.
    showBook(m_book, m_shown);
}

void frmBookPictures::showBook(qint64 bookId, int index)
{
    m_book = bookId;
    // Emptied before the read, so that a read that throws cannot leave the former book's pictures
    // standing under the new m_book.
    m_pictures.clear();
    QString title;
    try {
        Connection& connection = SharedCatalogue::connection();
        m_pictures = BookPictures::ofBook(connection, bookId);
        QSqlQuery book = connection.select(ScreenStatements::bookTitle, {bookId});
        if (book.next())
            title = book.value(0).toString();
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, windowCaption);
    }
    m_title->setText(title);
    showPicture(index);
}

// Takes an index outside the list too, as it is clamped to the nearest end. The empty list is
// handled apart because the upper bound would be -1, and std::clamp needs bounds in order.
void frmBookPictures::showPicture(int index)
{
    // Dropped first, so that when the original cannot be read the label goes blank instead of
    // keeping the previous picture beside the new caption.
    m_image = QImage();
    const bool any = !m_pictures.empty();
    m_shown = any ? std::clamp(index, 0, pictureCount() - 1) : 0;
    if (any) {
        const BookPictures::Picture& picture = m_pictures[std::size_t(m_shown)];
        try {
            m_image = BookPictures::decode(BookPictures::original(SharedCatalogue::connection(), picture.id));
        } catch (const DbError& error) {
            SharedCatalogue::reportError(this, error, windowCaption);
        }
        m_position->setText(QStringLiteral("Picture %1 of %2").arg(m_shown + 1).arg(pictureCount()));
        m_kind->setCurrentIndex(m_kind->findData(int(picture.kind)));
        m_caption->setText(picture.caption);
    } else {
        m_position->setText(QStringLiteral("This book has no pictures."));
        m_caption->clear();
    }
    // The casts give the list a single element type; three different widget classes would not
    // deduce one.
    for (QWidget* control :
         {static_cast<QWidget*>(m_kind), static_cast<QWidget*>(m_caption), static_cast<QWidget*>(m_save)})
        control->setEnabled(any);
    m_previous->setEnabled(any && m_shown > 0);
    // With three pictures and index 2 shown, 2 + 1 < 3 is false, so Next is disabled on the last.
    m_next->setEnabled(any && m_shown + 1 < pictureCount());
    fitImage();
}

// Shrinks a picture that is too large and leaves a smaller one at its own size. A 1200 x 1000
// picture in a room of 600 x 400 is drawn at 480 x 400. The scaling starts from m_image each time,
// not from the pixmap on the label, so repeated resizing does not wear the picture down.
void frmBookPictures::fitImage()
{
    if (m_image.isNull()) {
        m_picture->clear();
        return;
    }
    const QSize room = m_picture->size();
    const QImage shown = m_image.width() > room.width() || m_image.height() > room.height()
                             ? m_image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : m_image;
    m_picture->setPixmap(QPixmap::fromImage(shown));
}

void frmBookPictures::resizeEvent(QResizeEvent* event)
{
    ChildWindow::resizeEvent(event);
    fitImage();
}

void frmBookPictures::saveDescription()
{
    if (m_pictures.empty())
        return;
    BookPictures::Picture& picture = m_pictures[std::size_t(m_shown)];
    const auto kind = BookPictures::Kind(m_kind->currentData().toInt());
    const QString caption = m_caption->text().trimmed();
    // Leaving the caption box unchanged, or with just spaces added at its ends, writes nothing and
    // sends no signal.
    if (kind == picture.kind && caption == picture.caption)
        return;
    try {
        // The catalogue is written before the copy in m_pictures. If the write throws, the copy
        // keeps the old values, so the next call still sees a difference and tries again.
        BookPictures::describe(SharedCatalogue::connection(), picture.id, kind, caption);
        picture.kind = kind;
        picture.caption = caption;
        emit picturesChanged(m_book);
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, windowCaption);
    }
}

// Writes the stored bytes as they are, without decoding and encoding them again. `error` may be
// null; when given, it receives a whole sentence, which askAndSave() shows unchanged.
bool frmBookPictures::saveShown(const QString& path, QString* error) const
{
    if (m_pictures.empty()) {
        if (error)
            *error = QStringLiteral("There is no picture to save.");
        return false;
    }
    QByteArray bytes;
    try {
        bytes = BookPictures::original(SharedCatalogue::connection(), m_pictures[std::size_t(m_shown)].id);
    } catch (const DbError& failure) {
        if (error)
            *error = failure.description;
        return false;
    }
    QString reason;
    if (!FileWriter::writeFile(path, bytes, &reason)) {
        // Both texts go in with one arg() call, so a path that happens to contain "%2" is not
        // itself filled in.
        if (error)
            *error = QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    return true;
}

void frmBookPictures::askAndSave()
{
    if (m_pictures.empty())
        return;
    const BookPictures::Picture& picture = m_pictures[std::size_t(m_shown)];
    // The suggested name is made of the book's number, the picture's order and its format: order 2
    // of book 12 with the suffix "jpg" gives "Book12-2.jpg" in the home folder.
    const QString suffix = BookPictures::suffixOf(picture.format);
    const QString suggested =
        QDir::home().filePath(QStringLiteral("Book%1-%2.%3").arg(m_book).arg(picture.order).arg(suffix));
    const QString path = FileDialogs::askSaveFileName(this, QStringLiteral("Save the Picture"), suggested,
                                                      QStringLiteral("Pictures (*.%1)").arg(suffix), suffix,
                                                      QStringLiteral("dlgSavePicture"));
    if (path.isEmpty())
        return;
    QString error;
    if (!saveShown(path, &error))
        MsgBox::show(this, error, MsgBox::Ok, MsgBox::Exclamation, windowCaption);
}
