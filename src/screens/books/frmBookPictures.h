#pragma once

#include "pictures/BookPictures.h"
#include "window/ChildWindow.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Book Pictures": one book's pictures large, one after another, each with its kind and
// caption (both can be changed here), and the one shown saved back to a file as it was given.
class frmBookPictures final : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmBookPictures(QWidget* parent = nullptr);

    // Shows the book's pictures from the one at `index`, in the main window's area (else as a
    // window of its own over `from`). Null when it could not be opened.
    static frmBookPictures* showFor(QWidget* from, qint64 bookId, int index = 0);

    void showBook(qint64 bookId, int index = 0);
    qint64 book() const { return m_book; }
    int shownIndex() const { return m_shown; }
    int pictureCount() const { return int(m_pictures.size()); }
    // Writes the original of the picture shown to `path`; false with the reason.
    bool saveShown(const QString& path, QString* error) const;

signals:
    // A kind or caption was changed here.
    void picturesChanged(qint64 bookId);

protected:
    void resizeEvent(QResizeEvent* event) override;

    // A caption being typed is kept before an undo, as leaving its box keeps it.
    bool settleEdit() override;
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;

private:
    void createControls();
    void showPicture(int index);
    void fitImage();
    void saveDescription();
    void askAndSave();

    qint64 m_book = 0;
    std::vector<BookPictures::Picture> m_pictures;
    int m_shown = 0;
    QImage m_image;

    QLabel* m_title = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_position = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_caption = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
};
