/*
 * Shows one book's pictures in a group box, one at a time, with buttons to add, remove, reorder,
 * page and enlarge them. A change of book clears the panel at once and starts a zero-delay timer,
 * whose timeout reads the new pictures, or notes that the read must wait until the panel is shown.
 * Files and images from the dialog, clipboard or a drop are prepared first, then stored through
 * the shared catalogue connection. Additions, removals and moves end in a fresh read of the list,
 * so the list and the shown index follow the catalogue rather than being edited in place. The
 * buttons are set again after each of these steps.
 */
#include "BookPicturesPanel.h"

#include "frmBookPictures.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "tools/SharedCatalogue.h"
#include "window/FileDialogs.h"
#include "window/MessageBox.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

const QString panelTitle = QStringLiteral("Pictures");
// The label's fixed size in pixels; pictures are decoded 4 pixels smaller each way, at most 128 by
// 164.
constexpr QSize imageBox(132, 168);

// Gives the local paths among the URLs, in their order. Null data, data without URLs and URLs that
// point elsewhere than the local file system add nothing, so an empty list tells the callers to
// try for an image instead.
QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

QPushButton* smallButton(QWidget* parent, const char* name, const QString& text, const QString& toolTip)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(toolTip);
    // Inside a dialog a push button is auto-default unless told otherwise, and would then answer
    // Return.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The controls must exist before updateButtons runs, since it dereferences each button.
BookPicturesPanel::BookPicturesPanel(QWidget* parent) : QGroupBox(panelTitle, parent)
{
    setObjectName(QStringLiteral("fraBookPictures"));
    setAcceptDrops(true);
    // Single-shot with no delay: it fires once control is back in the event loop. Starting it
    // again while it waits replaces the earlier start, so a quick run through several books reads
    // only the last one's pictures.
    m_readSoon.setSingleShot(true);
    m_readSoon.setInterval(0);
    connect(&m_readSoon, &QTimer::timeout, this, [this] {
        // A screen loaded hidden (as the catalogue opens) reads its picture once it is shown.
        if (isVisible())
            reload();
        else
            m_readWhenShown = true;
    });
    createControls();
    updateButtons();
}

void BookPicturesPanel::createControls()
{
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("imgBookPicture"));
    m_image->setFixedSize(imageBox);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setFrameShape(QFrame::StyledPanel);
    m_image->setToolTip(
        QStringLiteral("Double-click to see the book's pictures large; drop picture files here "
                       "to add them"));
    // QLabel has no double-click signal, so eventFilter watches the label's events for one.
    m_image->installEventFilter(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblPictureCaption"));
    m_caption->setWordWrap(true);
    m_caption->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    m_add = smallButton(this, "cmdPictureAdd", QStringLiteral("Add…"),
                        QStringLiteral("Add a picture from a file"));
    m_paste = smallButton(this, "cmdPicturePaste", QStringLiteral("Paste"),
                          QStringLiteral("Add the picture on the clipboard"));
    m_remove = smallButton(this, "cmdPictureRemove", QStringLiteral("Remove"),
                           QStringLiteral("Remove the picture shown from this book"));
    m_previous = smallButton(this, "cmdPicturePrevious", QStringLiteral("<"),
                             QStringLiteral("Show the previous picture"));
    m_next =
        smallButton(this, "cmdPictureNext", QStringLiteral(">"), QStringLiteral("Show the next picture"));
    m_earlier = smallButton(this, "cmdPictureEarlier", QStringLiteral("Earlier"),
                            QStringLiteral("Move the picture shown one place earlier"));
    m_later = smallButton(this, "cmdPictureLater", QStringLiteral("Later"),
                          QStringLiteral("Move the picture shown one place later"));
    m_view = smallButton(this, "cmdPictureView", QStringLiteral("View…"),
                         QStringLiteral("See the book's pictures large, one after another"));

    // Under the picture and its caption, two rows of four: the panel sits in a narrow column.
    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(4);
    QPushButton* const rows[2][4] = {{m_add, m_paste, m_remove, m_view},
                                     {m_earlier, m_later, m_previous, m_next}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            QPushButton* button = rows[row][column];
            // With no minimum width and an ignored horizontal size hint, the buttons may become
            // narrower than their texts ask, so the captions don't dictate the panel's width.
            button->setMinimumWidth(0);
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            buttons->addWidget(button, row, column);
        }
    }
    auto* top = new QHBoxLayout;
    top->addWidget(m_image, 0, Qt::AlignTop);
    top->addWidget(m_caption, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, [this] {
        const QString path =
            FileDialogs::askOpenFileName(this, QStringLiteral("Add a Picture"), QString(),
                                         BookPictures::fileFilter(), QStringLiteral("dlgAddPicture"));
        if (!path.isEmpty())
            addFiles({path});
    });
    connect(m_paste, &QPushButton::clicked, this, &BookPicturesPanel::pasteFromClipboard);
    connect(m_remove, &QPushButton::clicked, this, &BookPicturesPanel::removeShown);
    connect(m_earlier, &QPushButton::clicked, this, [this] { moveShown(-1); });
    connect(m_later, &QPushButton::clicked, this, [this] { moveShown(+1); });
    // Paging only moves the index within the list already read; the book's list isn't read again,
    // though showPicture fetches the thumbnail.
    connect(m_previous, &QPushButton::clicked, this, [this] {
        m_shown = std::max(0, m_shown - 1);
        showPicture();
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        m_shown = std::min(pictureCount() - 1, m_shown + 1);
        showPicture();
    });
    connect(m_view, &QPushButton::clicked, this, &BookPicturesPanel::openWindow);
}

// Makes another book current, or none. The old pictures are dropped here and now, and the new ones
// are left to the timer, so pictureCount() is 0 until the read has taken place.
void BookPicturesPanel::setBook(std::optional<qint64> bookId)
{
    // The same book again changes nothing, which keeps the picture the user has paged to. If a
    // read is still waiting, the call goes on and simply starts the wait afresh.
    if (bookId == m_book && !m_readSoon.isActive())
        return;
    m_book = bookId;
    // A wait noted for the previous book is dropped; if the panel is still hidden when the timer
    // fires, the flag is set again.
    m_readWhenShown = false;
    m_pictures.clear();
    m_shown = 0;
    // What the last book showed goes at once; the new book's picture comes once the move is done.
    m_image->clear();
    m_caption->clear();
    updateButtons();
    if (m_book)
        m_readSoon.start();
}

// Reads the list afresh and shows the picture nearest to the index asked for, so callers may pass
// one out of range. With no book, the list stays empty.
void BookPicturesPanel::reload(int index)
{
    // This read does the work of one still waiting, which would otherwise fire later and jump back
    // to the first picture.
    m_readSoon.stop();
    m_pictures.clear();
    if (m_book) {
        try {
            m_pictures = BookPictures::ofBook(SharedCatalogue::connection(), *m_book);
        } catch (const DbError&) {
            // No catalogue to read (a compaction reopening it): the panel shows nothing.
        }
    }
    // With three pictures, INT_MAX gives 2 and -1 gives 0. With none, the upper bound is max(0,
    // -1), so the index is 0 and the clamp's bounds stay in order.
    m_shown = std::clamp(index, 0, std::max(0, pictureCount() - 1));
    showPicture();
}

// Draws the picture at m_shown, which must be a valid index whenever the list isn't empty;
// reload's clamp and the paging buttons keep it so.
void BookPicturesPanel::showPicture()
{
    // Cleared first, so that a picture that can't be read or decoded leaves an empty box and not
    // the one before it.
    m_image->clear();
    if (m_pictures.empty()) {
        m_image->setText(m_book ? QStringLiteral("No pictures") : QString());
        m_caption->clear();
        updateButtons();
        return;
    }
    const BookPictures::Picture& picture = m_pictures[std::size_t(m_shown)];
    QImage image;
    try {
        // Decoded straight at the box's size: no second pass to scale it down.
        image = BookPictures::decode(BookPictures::thumbnail(SharedCatalogue::connection(), picture.id),
                                     imageBox - QSize(4, 4));
    } catch (const DbError&) {
        // No catalogue to read (a compaction reopening it): the box stays empty.
    }
    if (!image.isNull())
        m_image->setPixmap(QPixmap::fromImage(image));
    QString text =
        QStringLiteral("%1 of %2: %3").arg(m_shown + 1).arg(pictureCount()).arg(kindName(picture.kind));
    // The caption is joined on after the arg() calls, so a "%1" typed in it stays as it is.
    if (!picture.caption.isEmpty())
        text += QStringLiteral("\n") + picture.caption;
    m_caption->setText(text);
    updateButtons();
}

// Derives each button's state from the book, the list and the index, so it must run after a change
// to any of them. With three pictures and m_shown at 2, Next and Later are off because 2 + 1 is
// not below 3. Before the pictures are read, only Add and Paste can be on.
void BookPicturesPanel::updateButtons()
{
    const bool hasBook = m_book.has_value();
    const bool hasPicture = !m_pictures.empty();
    m_add->setEnabled(hasBook);
    m_paste->setEnabled(hasBook);
    m_remove->setEnabled(hasPicture);
    m_view->setEnabled(hasPicture);
    m_previous->setEnabled(hasPicture && m_shown > 0);
    m_next->setEnabled(hasPicture && m_shown + 1 < pictureCount());
    m_earlier->setEnabled(hasPicture && m_shown > 0);
    m_later->setEnabled(hasPicture && m_shown + 1 < pictureCount());
}

// Stores one prepared picture and reports a store error itself, so callers need only stop on
// false. It needs a current book, as m_book is dereferenced here.
bool BookPicturesPanel::addPrepared(const BookPictures::Prepared& picture)
{
    try {
        BookPictures::add(SharedCatalogue::connection(), *m_book, picture);
        return true;
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, panelTitle);
        return false;
    }
}

// A file that can't be prepared is noted and the rest go on, but a failed store ends the loop,
// since addPrepared has already told the user. Of three paths with the second refused, two are
// added, 2 is returned and one reason is shown.
int BookPicturesPanel::addFiles(const QStringList& paths)
{
    if (!m_book)
        return 0;
    int added = 0;
    QStringList refused;
    for (const QString& path : paths) {
        QString reason;
        const auto picture = BookPictures::prepareFile(path, &reason);
        if (!picture)
            refused << reason;
        else if (addPrepared(*picture))
            ++added;
        else
            break;
    }
    if (added > 0)
        reload(INT_MAX); // the last one added is shown
    reportRefused(refused);
    return added;
}

// Copied files come before an image, as in dropEvent. When the clipboard has neither, a null image
// is passed on to addImage.
int BookPicturesPanel::pasteFromClipboard()
{
    if (!m_book)
        return 0;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QStringList files = localFiles(data);
    if (!files.isEmpty())
        return addFiles(files);
    return addImage(data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage());
}

int BookPicturesPanel::addImage(const QImage& image)
{
    QString reason;
    const auto picture = BookPictures::prepareImage(image, &reason);
    if (!picture) {
        reportRefused({reason});
        return 0;
    }
    if (!addPrepared(*picture))
        return 0;
    // Any index past the end is clamped to the last picture.
    reload(INT_MAX);
    return 1;
}

// Asks first, then removes by the picture's id. The index is kept for the new read, so the next
// picture takes the removed one's place; removing the last of three (index 2) shows index 1.
void BookPicturesPanel::removeShown()
{
    if (m_pictures.empty())
        return;
    if (MsgBox::show(this, QStringLiteral("Remove the picture shown from this book?"), MsgBox::YesNo,
                     MsgBox::Question, panelTitle) != MsgBox::Yes)
        return;
    try {
        BookPictures::remove(SharedCatalogue::connection(), m_pictures[std::size_t(m_shown)].id);
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, panelTitle);
    }
    reload(m_shown);
}

// Moves the shown picture by step, -1 or +1 from the buttons, and reads again at the index moved
// by the same step, so that the view follows the picture.
void BookPicturesPanel::moveShown(int step)
{
    if (m_pictures.empty())
        return;
    try {
        BookPictures::move(SharedCatalogue::connection(), m_pictures[std::size_t(m_shown)].id, step);
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, panelTitle);
    }
    reload(m_shown + step);
}

void BookPicturesPanel::openWindow()
{
    if (!m_book || m_pictures.empty())
        return;
    // A null window leaves nothing to connect. The window may report a change to a book that is no
    // longer current here, so only the panel's own book is read again, at the same index.
    if (frmBookPictures* window = frmBookPictures::showFor(this, *m_book, m_shown))
        connect(window, &frmBookPictures::picturesChanged, this, [this](qint64 book) {
            if (m_book == book)
                reload(m_shown);
        });
}

void BookPicturesPanel::reportRefused(const QStringList& reasons)
{
    if (reasons.isEmpty())
        return;
    QStringList lines{reasons.size() == 1 ? QStringLiteral("This picture was not added:")
                                          : QStringLiteral("These pictures were not added:")};
    lines << reasons;
    MsgBox::show(this, lines.join(QStringLiteral("\r\n")), MsgBox::Ok, MsgBox::Exclamation, panelTitle);
}

// Makes up for a read put off while the panel was hidden. The exchange clears the flag as it tests
// it, so later shows don't read again, and the timer lets the showing finish first.
void BookPicturesPanel::showEvent(QShowEvent* event)
{
    QGroupBox::showEvent(event);
    if (std::exchange(m_readWhenShown, false) && m_book)
        m_readSoon.start();
}

// Without a book, or with neither local files nor an image, the drag isn't accepted, and Qt then
// sends no drop; dropEvent relies on this.
void BookPicturesPanel::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_book && (!localFiles(event->mimeData()).isEmpty() || event->mimeData()->hasImage()))
        event->acceptProposedAction();
}

void BookPicturesPanel::dropEvent(QDropEvent* event)
{
    const QStringList files = localFiles(event->mimeData());
    if (!files.isEmpty()) {
        event->acceptProposedAction();
        addFiles(files);
        return;
    }
    if (event->mimeData()->hasImage()) {
        event->acceptProposedAction();
        addImage(qvariant_cast<QImage>(event->mimeData()->imageData()));
    }
}

// Only looks on: the double-click still goes to the base class and the label.
bool BookPicturesPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_image && event->type() == QEvent::MouseButtonDblClick)
        openWindow();
    return QGroupBox::eventFilter(watched, event);
}
