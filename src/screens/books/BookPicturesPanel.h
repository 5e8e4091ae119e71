#pragma once

#include "pictures/BookPictures.h"

#include <QGroupBox>
#include <QTimer>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;

// The pictures of the book screen's current book: one shown at a time (the first when the
// book changes), with buttons to add one from a file or the clipboard, remove it, page
// through them, move the one shown earlier or later, and open them large. Image files
// dropped on it are added. Reads are made after the record has moved, never on its way, and
// not while the screen is hidden.
class BookPicturesPanel final : public QGroupBox
{
    Q_OBJECT

public:
    explicit BookPicturesPanel(QWidget* parent = nullptr);

    // The book whose pictures to show; none while no saved book is current.
    void setBook(std::optional<qint64> bookId);
    std::optional<qint64> book() const { return m_book; }

    // Adds the files to the current book, in turn; those that are not pictures are told in one
    // message. Returns how many were added.
    int addFiles(const QStringList& paths);
    // Adds what the clipboard holds: a picture, or picture files copied in a file manager.
    int pasteFromClipboard();
    // Adds a picture that exists only as an image (pasted or dropped), kept as PNG.
    int addImage(const QImage& image);
    // The picture shown (0 for the first) and how many the book has, once read.
    int shownIndex() const { return m_shown; }
    int pictureCount() const { return int(m_pictures.size()); }

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // Reads the book's pictures and shows the one at `index`.
    void reload(int index = 0);
    void showPicture();
    void updateButtons();
    bool addPrepared(const BookPictures::Prepared& picture);
    void removeShown();
    void moveShown(int step);
    void openWindow();
    void reportRefused(const QStringList& reasons);

    std::optional<qint64> m_book;
    std::vector<BookPictures::Picture> m_pictures;
    int m_shown = 0;
    // A move of the record asks for the pictures; they are read once the move is done.
    QTimer m_readSoon;
    bool m_readWhenShown = false;

    QLabel* m_image = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_paste = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_earlier = nullptr;
    QPushButton* m_later = nullptr;
    QPushButton* m_view = nullptr;
};
