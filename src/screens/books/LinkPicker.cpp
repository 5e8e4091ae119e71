/*
 * Lets the user choose a topic or an author from a list and links it to the book current on the
 * book screen. One base class does the work; its two subclasses supply only the texts, the data
 * source and the side to link. The list is filled on construction, New… can add a row and pick it,
 * and OK writes the link, refreshes the book screen's rows and closes. The book is asked for when
 * OK is pressed, not when the picker opens, so the link goes to whichever book is current by then.
 */
#include "LinkPicker.h"

#include "BookLinks.h"
#include "NewReferenceRow.h"
#include "catalogue/ScreenStatements.h"
#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "data/DataGrid.h"
#include "frmBookMaintenance.h"
#include "record/RecordScreen.h"
#include "store/CurrentCatalogue.h"
#include "window/MessageBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

LinkPicker::LinkPicker(const Texts& texts, frmBookMaintenance* books, bool topicSide)
    : ChildWindow(texts.windowName, texts.caption), m_texts(texts), m_books(books), m_topicSide(topicSide)
{
    setTag(QStringLiteral("Ignore"));
    setFixedBorder(true);
    setOpenedFrom(books);
    m_rows = DataControl::forScreen(texts.dataSource, texts.recordSource, this);
    m_list = new DataCombo(this);
    m_list->setObjectName(texts.list);
    m_list->setToolTip(texts.listToolTip);
    m_list->setMinimumContentsLength(32);
    m_list->setAccessibleName(texts.listName);
    // Typed letters pick the first row they begin, Down the next row, Alt+Down and F4 open the
    // list; Return and Escape reach the picker (keyPressEvent) unless the list is open.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this, &LinkPicker::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    QPushButton* create =
        NewReferenceRow::makeButton(this, QStringLiteral("cmdNew"), QStringLiteral("&New…"),
                                    m_topicSide ? QStringLiteral("topic") : QStringLiteral("author"));
    connect(create, &QPushButton::clicked, this, &LinkPicker::newRow);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(create);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    // Load: the list is filled from the catalogue as the picker opens.
    m_rows->setConnectionString(CurrentCatalogue::instance().connectionString());
    // The connection string has to be set before this, and the rows are read before the list is
    // bound to them.
    m_rows->refresh();
    m_list->setRowSource(m_rows, texts.listField, texts.boundColumn);
    // Starts with no row picked, so OK pressed at once brings the "nothing picked" message.
    m_list->setCurrentIndex(-1);
}

// Hands the typed text to the screen for the new row, and picks that row by its key in the
// callback.
void LinkPicker::newRow()
{
    const QString screen = m_topicSide ? NewReferenceRow::topicScreen : NewReferenceRow::authorScreen;
    NewReferenceRow::open(m_list, screen, m_list->typedText(), [this](qint64 key) {
        // The new row is in the list, picked: OK links it.
        m_rows->refresh();
        // The order matters: the rows are read again, the list is filled from them, and only then
        // can the new key be found in it.
        m_list->reFill();
        m_list->setBoundText(QString::number(key));
    });
}

void LinkPicker::focusList()
{
    m_list->setFocus(Qt::OtherFocusReason);
}

// Return with the focus on Cancel clicks Cancel; with the focus in the list it acts as OK. Keys
// not handled here go to the base class.
void LinkPicker::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button answers for itself, as OK does everywhere else.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            okClicked();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        ChildWindow::keyPressEvent(event);
    }
}

// Checks the pick, then the book, then links; each check that fails returns with the picker still
// open.
void LinkPicker::okClicked()
{
    const QString picked = m_list->currentIndex() < 0 ? QString() : m_list->boundText();
    if (picked.isEmpty()) {
        MsgBox::show(this, m_texts.nothingPicked, MsgBox::Ok, MsgBox::NoIcon, m_texts.caption);
        m_list->setFocus();
        return;
    }
    // The guarded pointer turns null if the book screen is destroyed. That counts as no book, and
    // the return below keeps m_books from being dereferenced.
    const std::optional<qint64> book = m_books ? m_books->currentBookId() : std::nullopt;
    if (!book) {
        MsgBox::show(this, QStringLiteral("Please select a book on the book screen first."), MsgBox::Ok,
                     MsgBox::NoIcon, m_texts.caption);
        return;
    }
    const LinkSide& side = m_topicSide ? m_books->topicLinks() : m_books->authorLinks();
    try {
        BookLinks::link(side, *book, picked.toLongLong());
    } catch (const DbError& error) {
        // A duplicate key means the book already has this link, so the focus goes back to the list
        // for another choice.
        if (error.number == DbError::DuplicateKey) {
            MsgBox::show(this, m_texts.alreadyLinked, MsgBox::Ok, MsgBox::NoIcon, m_texts.caption);
            m_list->setFocus();
        }
        return;
    }
    // The link's source is refreshed before its grid, so that the grid draws the rows with the new
    // link.
    side.source->refresh();
    side.grid->refresh();
    close();
}

// The texts fill the Texts struct by position. Nearly all are plain strings, so two swapped ones
// would still compile; keep them in the order of the struct's members. The final true selects the
// topic side.
dlgGetTopic::dlgGetTopic(frmBookMaintenance* books)
    : LinkPicker(
          {QStringLiteral("dlgGetTopic"), QStringLiteral("Topic Selection"), QStringLiteral("adoTopicLkup"),
           ScreenStatements::topicLookup, QStringLiteral("dboTopicLkup"), QStringLiteral("TopicDescription"),
           QStringLiteral("TopicID"), QStringLiteral("Display topics by clicking the down arrow."),
           QStringLiteral("Please pick a topic from the list, or cancel to exit"),
           QStringLiteral("This topic is already linked to this book, try again."), QStringLiteral("Topics")},
          books, true)
{}

// Filled by position like dlgGetTopic; the final false selects the author links and the author
// screen for New….
dlgGetAuthor::dlgGetAuthor(frmBookMaintenance* books)
    : LinkPicker({QStringLiteral("dlgGetAuthor"), QStringLiteral("Author Selection"),
                  QStringLiteral("adoAuthorLkup"), ScreenStatements::authorPickerList,
                  QStringLiteral("dboAuthorLkup"), QStringLiteral("AuthorName"), QStringLiteral("authorid"),
                  QStringLiteral("Display Authors by clicking the down arrow."),
                  QStringLiteral("Please pick an author from the list, or cancel to exit"),
                  QStringLiteral("This author is already linked to this book, try again."),
                  QStringLiteral("Authors")},
                 books, false)
{}
