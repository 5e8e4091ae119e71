/*
 * Looks the shown book up by its ISBN, or else by title and author, and hands what the user
 * accepts to the screen through the taken signal. The Look Up button, a single scan and a scanner
 * window that stays open all end in lookUp(), which reads the book back through m_screen. Numbers
 * from the open scanner wait in m_scanned and are handled one book at a time. The screen has to
 * call bookAdded() after each book, or the numbers still waiting are not taken up.
 */
#include "BookLookupPanel.h"

#include "catalogue/Isbn.h"
#include "catalogue/ScreenStatements.h"
#include "lookup/BookLookup.h"
#include "lookup/dlgLookUpBook.h"
#include "lookup/dlgScanBarcode.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DbError.h"
#include "window/Help.h"
#include "window/HelpContext.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"

#include <QGridLayout>
#include <QPushButton>
#include <QSqlQuery>

namespace {

const QString lookupTitle = QStringLiteral("Look Up Book");

} // namespace

BookLookupPanel::BookLookupPanel(Screen screen, QWidget* parent)
    : QWidget(parent), m_screen(std::move(screen))
{
    setObjectName(QStringLiteral("pnlBookLookup"));
    Help::setContext(this, HelpContext::lookUp);
    // Two lines, to fit the narrow group the panel sits in.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lookUp = new QPushButton(QStringLiteral("Loo&k Up\u2026"), this);
    m_lookUp->setObjectName(QStringLiteral("cmdLookUp"));
    m_lookUp->setToolTip(
        QStringLiteral("Look the book up in public library catalogues by its ISBN, or by its "
                       "title and author"));
    m_scan = new QPushButton(QStringLiteral("&Scan\u2026"), this);
    m_scan->setObjectName(QStringLiteral("cmdScanIsbn"));
    m_scan->setToolTip(QStringLiteral("Read the ISBN from the book's barcode with the camera or a photo"));
    m_addByScanning = new QPushButton(QStringLiteral("Add b&y Scanning\u2026"), this);
    m_addByScanning->setObjectName(QStringLiteral("cmdAddByScanning"));
    m_addByScanning->setToolTip(QStringLiteral("Add book after book from their barcodes, each looked up"));
    layout->addWidget(m_lookUp, 0, 0);
    layout->addWidget(m_scan, 0, 1);
    layout->addWidget(m_addByScanning, 1, 0, 1, 2);
    connect(m_lookUp, &QPushButton::clicked, this, &BookLookupPanel::lookUp);
    connect(m_scan, &QPushButton::clicked, this, &BookLookupPanel::scanOne);
    connect(m_addByScanning, &QPushButton::clicked, this, &BookLookupPanel::addByScanning);
}

BookLookupPanel::~BookLookupPanel() = default;

// A look-up set on the panel goes first, then the host's shared one. Only without either is one
// made from the settings, on first use, and kept for later calls.
BookLookup& BookLookupPanel::lookup()
{
    if (m_lookup)
        return *m_lookup;
    if (ScreenHost* host = ScreenHost::instance())
        return host->bookLookup();
    if (!m_ownLookup)
        m_ownLookup = BookLookup::asSettingsSay();
    return *m_ownLookup;
}

BookFacts BookLookupPanel::bookWithLinks() const
{
    BookFacts book = m_screen.shownBook();
    const std::optional<qint64> id = m_screen.currentBookId();
    // A book still being added has no stored links to read, so only what the screen shows is
    // returned.
    if (!id || m_screen.isAdding())
        return book;
    Connection catalogue(CurrentCatalogue::instance().connectionString());
    catalogue.open();
    QSqlQuery authors = catalogue.select(ScreenStatements::lookupAuthorsOfBook, {*id});
    while (authors.next()) {
        const QString forenames = authors.value(1).toString();
        // "Austen" and "Jane" become "Austen, Jane"; without forenames the first column stands
        // alone, with no comma.
        book.authors << (forenames.isEmpty()
                             ? authors.value(0).toString()
                             : authors.value(0).toString() + QStringLiteral(", ") + forenames);
    }
    QSqlQuery topics = catalogue.select(ScreenStatements::lookupTopicsOfBook, {*id});
    while (topics.next())
        book.subjects << topics.value(0).toString();
    return book;
}

void BookLookupPanel::lookUp()
{
    BookFacts own;
    try {
        own = bookWithLinks();
    } catch (const DbError& error) {
        MsgBox::show(this, error.description, MsgBox::Ok, MsgBox::Exclamation, lookupTitle);
        return;
    }
    dlgLookUpBook::Question question;
    // The ISBN goes before the title. A faulty one ends the look-up with a message and does not
    // fall back to the title, even if there is one.
    if (!own.isbn.trimmed().isEmpty()) {
        if (const QString problem = Isbn::problem(own.isbn); !problem.isEmpty()) {
            MsgBox::show(this, problem, MsgBox::Ok, MsgBox::Exclamation, lookupTitle);
            return;
        }
        question.isbn = Isbn::compact(own.isbn);
    } else if (!own.title.trimmed().isEmpty()) {
        question.title = own.title;
        // Only the first author is asked for, and only the part before the comma: "Austen, Jane"
        // gives "Austen". Without authors the title is looked up alone.
        question.author = own.authors.isEmpty() ? QString() : own.authors.first().section(u',', 0, 0);
    } else {
        MsgBox::show(this, QStringLiteral("Type the book's ISBN, or its title, to look it up."), MsgBox::Ok,
                     MsgBox::Information, lookupTitle);
        return;
    }
    // Declared outside the try block because the dialog works with this connection until it
    // closes.
    Connection catalogue(CurrentCatalogue::instance().connectionString());
    try {
        catalogue.open();
    } catch (const DbError& error) {
        MsgBox::show(this, error.description, MsgBox::Ok, MsgBox::Exclamation, lookupTitle);
        return;
    }
    dlgLookUpBook dialog(own, question, lookup(), catalogue, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Collects the numbers of the rows the user chose to take over: if the dialog takes rows 0 and
    // 2, the list is 0, 2.
    QList<int> rows;
    for (int row = 0; row < dlgLookUpBook::RowCount; ++row) {
        if (dialog.takes(dlgLookUpBook::Row(row)))
            rows << row;
    }
    emit taken(dialog.taken(), rows, dialog.proposal(), dialog.cover());
}

void BookLookupPanel::scanOne()
{
    dlgScanBarcode scanner(false, window());
    QString isbn;
    connect(&scanner, &dlgScanBarcode::isbnScanned, this,
            [&isbn](const QString& scanned) { isbn = scanned; });
    // An accepted dialog is not enough: `isbn` is filled only by the signal, and stays empty if
    // nothing was scanned.
    if (scanner.exec() != QDialog::Accepted || isbn.isEmpty())
        return;
    // Must come before lookUp(), which takes the number from the screen and not from here.
    m_screen.showIsbn(isbn);
    lookUp();
}

void BookLookupPanel::addByScanning()
{
    // One scanner window at a time: a further click brings the open one to the front, so its queue
    // is not shared with a second.
    if (m_scanner) {
        m_scanner->raise();
        return;
    }
    m_scanner = new dlgScanBarcode(true, window());
    m_scanner->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_scanner, &dlgScanBarcode::isbnScanned, this, &BookLookupPanel::addScanned);
    // Closing the scanner drops the numbers still waiting; the book being added at that moment is
    // not affected.
    connect(m_scanner, &QDialog::finished, this, [this] { m_scanned.clear(); });
    m_scanner->show();
}

void BookLookupPanel::addScanned(const QString& isbn)
{
    m_scanned.enqueue(isbn);
    // While a book is being added the number only waits. Of three quick scans the first starts an
    // add, and the other two stay queued until bookAdded() takes them one by one.
    if (!m_screen.isAdding())
        lookUpNextScanned();
}

void BookLookupPanel::lookUpNextScanned()
{
    if (m_scanned.isEmpty() || m_screen.isAdding())
        return;
    const QString isbn = m_scanned.dequeue();
    m_screen.startAdd();
    // startAdd() is not asked for a result, so isAdding() tells whether the add began. Without
    // this test the scanned number would be put into the book already shown.
    if (!m_screen.isAdding())
        return;
    m_screen.showIsbn(isbn);
    lookUp();
}

void BookLookupPanel::bookAdded()
{
    // The screen must have left its adding state before it calls this; otherwise
    // lookUpNextScanned() returns at once and the queue does not move.
    lookUpNextScanned();
}
