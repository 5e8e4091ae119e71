#pragma once

#include "lookup/BookFacts.h"
#include "lookup/LookupMatch.h"

#include <QPointer>
#include <QQueue>
#include <QWidget>

#include <functional>
#include <optional>

class BookLookup;
class dlgScanBarcode;
class QPushButton;

// The book screen's look-up under its ISBN: "Look Up…" asks the library catalogues about the
// book (by its ISBN, or by title and author when it has none) and shows their answers beside
// the book's own fields; "Scan…" reads the ISBN from a barcode first; "Add by Scanning…" adds
// book after book from their barcodes, each looked up. What the user takes goes to the screen
// through taken(): the screen fills its boxes, and the book is saved as any change is.
class BookLookupPanel final : public QWidget
{
    Q_OBJECT
public:
    // What the panel needs of the screen: the book as its boxes show it (authors and topics
    // aside), its number (none while adding), whether it is adding, the ISBN box, and a way to
    // begin an add.
    struct Screen
    {
        std::function<BookFacts()> shownBook;
        std::function<std::optional<qint64>()> currentBookId;
        std::function<bool()> isAdding;
        std::function<void(const QString& isbn)> showIsbn;
        std::function<void()> startAdd;
    };

    BookLookupPanel(Screen screen, QWidget* parent);
    ~BookLookupPanel() override;

    // The asker the panel uses: the frame's, kept while the program runs (a test's own when set).
    void setLookup(BookLookup* lookup) { m_lookup = lookup; }

    // Looks the shown book up, as the button does.
    void lookUp();
    // The next book added by scanning, if any waits: called by the screen once a book is added.
    void bookAdded();

signals:
    // The facts the user took (the rest as the book had them), which rows were taken, the
    // authors, publisher and topics to have (matched to the catalogue), and the cover's picture.
    void taken(const BookFacts& facts, const QList<int>& rows, const LookupMatch::Proposal& proposal,
               const QByteArray& cover);

private:
    BookLookup& lookup();
    BookFacts bookWithLinks() const;
    void scanOne();
    void addByScanning();
    void addScanned(const QString& isbn);
    void lookUpNextScanned();

    Screen m_screen;
    BookLookup* m_lookup = nullptr;
    std::unique_ptr<BookLookup> m_ownLookup;
    QPushButton* m_lookUp = nullptr;
    QPushButton* m_scan = nullptr;
    QPushButton* m_addByScanning = nullptr;
    QPointer<dlgScanBarcode> m_scanner;
    QQueue<QString> m_scanned; // books scanned, waiting to be added
};
