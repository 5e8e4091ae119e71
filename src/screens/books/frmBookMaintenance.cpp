/*
 * Shows one book at a time for browsing, editing, adding and deleting, with its authors, topics,
 * pictures and loan beside it. Creation, layout, tab order and binding all walk one table of
 * fields, and a widget's index in m_fieldControls is its row there. Construction starts the reads,
 * builds the controls and then binds them to what was read. From then on a move of the book source
 * leads to reloadLinks(), which passes the book's number to the panels and grids. Links, a cover
 * or a callback handed over during an add wait in members until the add is confirmed or dropped.
 */
#include "frmBookMaintenance.h"

#include "BookFieldsGroup.h"
#include "BookLoanPanel.h"
#include "BookLookupPanel.h"
#include "BookPicturesPanel.h"
#include "BookStartGuide.h"
#include "LinkPicker.h"
#include "NewReferenceRow.h"
#include "catalogue/BookChoices.h"
#include "catalogue/ScreenStatements.h"
#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "data/DataGrid.h"
#include "data/LimitedTextEdit.h"
#include "history/frmHistory.h"
#include "loans/Loans.h"
#include "loans/Today.h"
#include "lookup/dlgLookUpBook.h"
#include "pictures/BookPictures.h"
#include "record/CausesValidation.h"
#include "record/MandatoryFields.h"
#include "record/RecordStatusBar.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DbError.h"
#include "store/Money.h"
#include "tools/SharedCatalogue.h"
#include "window/BasRoutines.h"
#include "window/ButtonColours.h"
#include "window/FieldScrollArea.h"
#include "window/Help.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

namespace {

const QString bookTitle = QStringLiteral("Maintain Books");
// The screen's width without the further details beside it.
constexpr int originalWidth = 1000;

} // namespace

// Plain pointers to the screen's data controls and widgets, null until createDataControls() and
// createControls() fill them. The struct deletes nothing: the widgets are made with the screen as
// parent, and Qt destroys them with it. The code reaches it through `c`.
struct frmBookMaintenance::Controls
{
    DataControl* adoBook = nullptr;
    DataControl* adoBookLkup = nullptr;
    DataControl* adoPublisher = nullptr;
    DataControl* adoAuthor = nullptr;
    DataControl* adoTopic = nullptr;
    DataControl* adoAuthorLkup = nullptr;

    QLabel* heading = nullptr;
    DataCombo* dboBookLkup = nullptr;
    QLineEdit* txtBookID = nullptr;
    QPlainTextEdit* txtDescription = nullptr;
    QComboBox* cboCondition = nullptr;
    DataCombo* cboPublisher = nullptr;
    QComboBox* cboCover = nullptr;
    QLineEdit* txtPrice = nullptr;
    QLineEdit* txtSell = nullptr;
    QLineEdit* txtPages = nullptr;
    QLineEdit* txtIntroduction = nullptr;
    QLineEdit* txtIllustrations = nullptr;
    QLineEdit* txtPlans = nullptr;
    QLineEdit* txtMaps = nullptr;
    QLineEdit* txtWhenPublished = nullptr;
    QLineEdit* txtWhenPurchased = nullptr;
    QLineEdit* txtWhenSold = nullptr;
    QCheckBox* chkIllustrated = nullptr;
    QCheckBox* chkFirstEdition = nullptr;
    QCheckBox* chkBibliography = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    DataGrid* dbgBookAuthor = nullptr;
    DataGrid* dbgBookTopic = nullptr;
    QLabel* authorHeading = nullptr;
    QLabel* topicHeading = nullptr;

    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdLast = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdConfirmAdd = nullptr;
    QPushButton* cmdCancelAdd = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdPrintLabel = nullptr;
    QPushButton* cmdAddAuthor = nullptr;
    QPushButton* cmdDeleteAuthor = nullptr;
    QPushButton* cmdAddTopic = nullptr;
    QPushButton* cmdDeleteTopic = nullptr;
    RecordKit::RecordStatusBar* stbContents = nullptr;
    BookFieldsGroup* grpBookDetails = nullptr;
    BookLookupPanel* pnlBookLookup = nullptr;
    BookPicturesPanel* pictures = nullptr;
    QPushButton* cmdNewPublisher = nullptr;
    QPushButton* cmdBookHistory = nullptr;
    BookStartGuide* guide = nullptr;

    // The seven boxes that show "####" and take digits only.
    QList<QLineEdit*> numberBoxes() const
    {
        return {txtPages,         txtIllustrations, txtPlans,   txtMaps,
                txtWhenPublished, txtWhenPurchased, txtWhenSold};
    }
};

// One row of the table in fields(): what to make, where to store it, which column it shows and
// where it sits. A new plain field needs a pointer in Controls and a row in that table; creation,
// layout, tab order and binding pick it up from there.
struct frmBookMaintenance::Field
{
    // Key: the book's number, shown only. Title, Notes: several lines. Money: a price in pounds.
    // Count: a whole number shown as "####". Text: one line of text. Choice: an editable list.
    enum Kind
    {
        Key,
        Title,
        Notes,
        Money,
        Count,
        Text,
        Choice,
        Publisher,
        Check
    };
    // Main: the grid at the top (the label in the column before). A frame's fields sit in it
    // row by row; the check boxes in one row; the notes under them.
    enum Area
    {
        Main,
        Price,
        Pages,
        Numbers,
        Dates,
        Checks,
        NotesArea
    };
    // How much of this counts depends on the area. Main uses row, column and span; the frames use
    // the row; the check boxes use the column; the notes use none. So {F::Price, 1} means the
    // second row of the Price frame, with the defaults for the rest.
    struct Place
    {
        Area area;
        int row = 0;
        int column = 1;
        int span = 1;
    };

    // A pointer to the member of Controls that receives the widget. Its type must suit `kind`:
    // createField() picks the variant's alternative by kind, and std::get throws
    // std::bad_variant_access when a row pairs, say, a Money kind with a check box member.
    std::variant<QLineEdit * Controls::*, QPlainTextEdit * Controls::*, QComboBox * Controls::*,
                 DataCombo * Controls::*, QCheckBox * Controls::*>
        slot;
    const char* name;
    Kind kind;
    QString label;
    const char* column;
    Place place;
    QStringList choices;
    QString toolTip;
};

// A titled group box and its cell in the grid of frames. `area` links it to the fields: a field
// whose place names the same area is put into this box.
struct frmBookMaintenance::Frame
{
    Field::Area area;
    QString title;
    int row;
    int column;
};

// The part both ways of making the screen share: no data control, widget or read yet. `c` is a
// short name for the struct m_controls owns, so it is valid as long as the screen is.
frmBookMaintenance::frmBookMaintenance(Bare, QWidget* parent)
    : RecordScreen(QStringLiteral("frmBookMaintenance"), bookTitle, parent),
      m_controls(std::make_unique<Controls>()), m_topics(BookLinks::topicSide()),
      m_authors(BookLinks::authorSide())
{
    c = m_controls.get();
    setFixedBorder(true);
}

frmBookMaintenance::frmBookMaintenance(QWidget* parent) : frmBookMaintenance(Bare{}, parent)
{
    followPublishers();
    createDataControls();
    // The reads run on their own connections while the controls are made.
    const bool filtered = beginLoad();
    // The controls must exist before load(), which binds them to the sources. The flag from
    // beginLoad() is carried over, so both halves agree on whether the search's hit list is shown.
    buildControls();
    load(filtered);
}

// Makes the whole screen without setting a connection or reading a row, so it can be prepared
// ahead of use. loadRows() completes it; until then the sources are unread and the fields unbound.
std::unique_ptr<frmBookMaintenance> frmBookMaintenance::controlsOnly()
{
    std::unique_ptr<frmBookMaintenance> screen(new frmBookMaintenance(Bare{}, nullptr));
    screen->createDataControls();
    screen->buildControls();
    return screen;
}

// The second half for a screen from controlsOnly(). Meant for one call on such a screen: another
// would connect the two host signals again, and each later signal would then be answered twice.
void frmBookMaintenance::loadRows()
{
    followPublishers();
    load(beginLoad());
}

// Listens for changes made on other screens. A closed screen can still exist while it waits for
// deletion, so both handlers ask isUnloaded() first. Without a ScreenHost nothing is connected,
// and the screen works on its own.
void frmBookMaintenance::followPublishers()
{
    if (ScreenHost* host = ScreenHost::instance()) {
        connect(&host->events(), &ScreenEvents::bookFieldsChanged, this, [this] {
            if (!isUnloaded())
                followBookFields();
        });
        connect(&host->events(), &ScreenEvents::publishersChanged, this, [this] {
            // Closing everything may have closed this screen first.
            if (!isUnloaded())
                refreshPublishers();
        });
    }
}

// The order matters: layout, tab order and mandatory fields use widgets made by createControls(),
// and the base class gets its parts once they exist. The base class then runs the browsing, adding
// and deleting and calls back into addStarted(), beforeDelete(), addConfirmed() and the like.
void frmBookMaintenance::buildControls()
{
    createControls();
    layOut();
    setTabOrder();
    addMandatoryFields();

    Parts parts;
    parts.browse = c->adoBook;
    parts.lookupRows = c->adoBookLkup;
    parts.lookup = c->dboBookLkup;
    parts.first = c->cmdFirst;
    parts.previous = c->cmdPrevious;
    parts.next = c->cmdNext;
    parts.last = c->cmdLast;
    parts.add = c->cmdAdd;
    parts.remove = c->cmdDelete;
    parts.confirmAdd = c->cmdConfirmAdd;
    parts.cancelAdd = c->cmdCancelAdd;
    parts.exit = c->cmdExit;
    parts.help = c->cmdHelp;
    parts.status = c->stbContents;
    parts.addFocus = c->txtDescription;
    // These depend on the number of a saved book, which a book being added does not have yet:
    // links, pictures, loan and history are out of reach until the add ends.
    parts.hiddenWhileAdding = {c->dbgBookTopic,    c->dbgBookAuthor,  c->cmdAddTopic,   c->cmdAddAuthor,
                               c->cmdDeleteAuthor, c->cmdDeleteTopic, c->authorHeading, c->topicHeading,
                               c->pictures,        m_loanPanel,       c->cmdBookHistory};
    // The links keep their room while a book is added: the fields stay where they are, and
    // scroll (or not) alike in both layouts.
    for (QWidget* widget : parts.hiddenWhileAdding) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
    Texts texts;
    texts.noun = QStringLiteral("Book");
    texts.keyField = QStringLiteral("BookID");
    texts.lookupField = QStringLiteral("BookDescription");
    texts.mandatoryTitle = QStringLiteral("Adding new book");
    texts.addedMessage = QStringLiteral("New Book Sucessfully added, now allocate topic(s) and author(s)");
    texts.addedTitle = QStringLiteral("Add New Book");
    texts.deletedMessage = QStringLiteral("Book Successfully removed");
    texts.deletedTitle = QStringLiteral("Delete Book");
    // The books and their lookup are the same rows in title order.
    texts.orderField = QStringLiteral("BookDescription");
    setUpRecord(texts, parts);
    // Reached from an empty publisher box without its check: the box is what it fills.
    RecordKit::ValidationGuard::setCausesValidation(c->cmdNewPublisher, false);
    connectActions();
}

frmBookMaintenance::~frmBookMaintenance() = default;

void frmBookMaintenance::createDataControls()
{
    // Makes a data control that belongs to this screen and watches its errors. A type mismatch
    // means a box holds text its column cannot take, so the focus goes to that box; other errors
    // get no extra treatment here.
    auto make = [this](const char* name, const QString& source) {
        DataControl* control = DataControl::forScreen(QLatin1String(name), source, this);
        connect(control, &DataControl::error, this, [this](int number, const QString&, bool*) {
            if (number == DbError::TypeMismatch)
                focusRefusedValue();
        });
        return control;
    };
    c->adoAuthorLkup = make("adoAuthorLkup", ScreenStatements::authorLookup);
    // The link sources start empty: the first book's move fills them.
    c->adoAuthor = make("adoAuthor", noBookLinks(m_authors));
    c->adoTopic = make("adoTopic", noBookLinks(m_topics));
    c->adoBook = make("adoBook", ScreenStatements::books);
    c->adoBookLkup = make("adoBookLkup", ScreenStatements::bookLookup);
    c->adoPublisher = make("adoPublisher", ScreenStatements::bookPublishers);
    // Each link side gets its row source here and its grid and buttons in createControls(). After
    // that BookLinks can reload or unlink on either side from the LinkSide alone.
    m_topics.source = c->adoTopic;
    m_authors.source = c->adoAuthor;
}

// The book's fields in their tab order (the book number, first, is not reached by Tab): the
// control, its kind, its label (a check box's caption), the column it shows, where it sits, a
// list's choices, and its tool tip on the row's second line.
const std::vector<frmBookMaintenance::Field>& frmBookMaintenance::fields()
{
    using F = Field;
    // One field a row.
    // clang-format off
    static const std::vector<Field> table{
        {&Controls::txtBookID, "txtBookID", F::Key, "Book ID", "BookID", {F::Main, 0, 1}, {},
         "Value is automatically assigned"},
        {&Controls::txtDescription, "txtDescription", F::Title, "Book &Title", "BookDescription", {F::Main, 1, 1, 3}, {},
         "Enter the Book Title in here - Mandatory field"},
        {&Controls::cboCondition, "cboCondition", F::Choice, "&Condition", "BookCondition", {F::Main, 2, 1}, BookChoices::conditions(),
         "Select Book condition from list - Mandatory field"},
        {&Controls::cboPublisher, "cboPublisher", F::Publisher, "&Publisher", "BookPublisherId", {F::Main, 3, 1, 3}, {},
         "Select Publisher from list, if unknown select 'UnKnown' - Mandatory field"},
        {&Controls::txtPrice, "txtPrice", F::Money, "Buy: ", "BookPrice", {F::Price, 0}, {},
         "Enter purchase price as pounds & pence - if not known enter 0 - Mandatory field"},
        {&Controls::cboCover, "cboCover", F::Choice, "Co&ver", "BookCover", {F::Main, 2, 3}, BookChoices::covers(),
         "Select Book cover type from list - Mandatory field"},
        {&Controls::txtIntroduction, "txtIntroduction", F::Text, "&Introduction", "BookPagesInto", {F::Pages, 1}, {},
         "Enter number of pages in introduction, can numbers or Roman numerals - Optional field"},
        {&Controls::txtPages, "txtPages", F::Count, "&Main Text", "BookPagesText", {F::Pages, 0}, {},
         "Enter Number of pages in main text in numeric format - Mandatory Field"},
        {&Controls::chkBibliography, "chkBibliography", F::Check, "&Bibliography", "BookBibliography", {F::Checks, 0, 2}, {},
         "Check box if book includes a bibliography - Optional field"},
        {&Controls::chkFirstEdition, "chkFirstEdition", F::Check, "&First Edition", "Book1stEd", {F::Checks, 0, 1}, {},
         "Check box if book is a first edition - Optional field"},
        {&Controls::Text3, "Text3", F::Notes, "&Notes", "BookNotes", {F::NotesArea}, {},
         "Free format notes - Optional field"},
        {&Controls::txtSell, "txtSell", F::Money, "Sell: ", "BookSellPrice", {F::Price, 1}, {},
         "Enter selling price as pounds & pence - if not known enter 0 - Optional field"},
        {&Controls::txtIllustrations, "txtIllustrations", F::Count, "Illustrations:", "BookIllustrations", {F::Numbers, 0}, {},
         "Enter number of illustrations - optional field"},
        {&Controls::txtPlans, "txtPlans", F::Count, "Plans:", "BookPlans", {F::Numbers, 1}, {},
         "Enter number of plans - optional field"},
        {&Controls::txtMaps, "txtMaps", F::Count, "Maps:", "BookMaps", {F::Numbers, 2}, {},
         "Enter number of maps - optional field"},
        {&Controls::txtWhenPublished, "txtWhenPublished", F::Count, "Published", "BookWhenPublished", {F::Dates, 0}, {},
         "Enter Year of Publication in YYYY format - Optional field"},
        {&Controls::txtWhenPurchased, "txtWhenPurchased", F::Count, "Purchased", "BookWhenPurchased", {F::Dates, 1}, {},
         "Enter year purchased in YYYY format - Optional field"},
        {&Controls::txtWhenSold, "txtWhenSold", F::Count, "Sold", "BookWhenSold", {F::Dates, 2}, {},
         "Enter year sold in YYYY format - Optional field"},
        {&Controls::chkIllustrated, "chkIllustrated", F::Check, "Illustrated", "BookIllustrated", {F::Checks, 0, 0}, {},
         "Check box if book is illustrated - Optional field"},
    };
    // clang-format on
    return table;
}

// The frames that group fields, with their titles and places in the frames' grid.
const std::vector<frmBookMaintenance::Frame>& frmBookMaintenance::frames()
{
    // A grid of two by two: Price and Number of Pages above, Number of and Date below.
    // layOutFields() relies on the order of this list, as it keeps a parallel list of the boxes'
    // inner grids.
    static const std::vector<Frame> table{
        {Field::Price, "Price", 0, 0},
        {Field::Pages, "Number of Pages", 0, 1},
        {Field::Numbers, "Number of:", 1, 0},
        {Field::Dates, "Date:", 1, 1},
    };
    return table;
}

// Makes the widget for one table row, stores it in Controls through the row's slot and returns it
// as a plain QWidget for the walks over m_fieldControls. Object name and tool tip are set in one
// place at the end, for every kind.
QWidget* frmBookMaintenance::createField(const Field& field)
{
    QWidget* control = nullptr;
    switch (field.kind) {
    case Field::Key:
    case Field::Money:
    case Field::Count:
    case Field::Text: {
        auto* box = new QLineEdit(this);
        // Assigns through the pointer to member: for the row of txtPrice the slot is
        // &Controls::txtPrice, so this sets c->txtPrice. The other cases do the same with their
        // own widget types.
        c->*std::get<QLineEdit * Controls::*>(field.slot) = box;
        if (field.kind == Field::Key) {
            // The number is for reading and copying. ClickFocus lets the mouse select it but keeps
            // it off the Tab path, and setTabOrder() leaves it out by that same policy.
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::ClickFocus);
            box->setMaximumWidth(90);
        } else if (field.kind == Field::Money) {
            // A key filter sees typing, not pasting. A pasted value that does not fit is found
            // later, when the store refuses it and focusRefusedValue() looks for the box.
            installKeyFilter(box, priceKeyFilter);
            box->setMaximumWidth(100);
        } else {
            if (field.kind == Field::Count)
                installKeyFilter(box, DigitKeyFilter);
            box->setMaximumWidth(70);
        }
        control = box;
        break;
    }
    case Field::Title:
    case Field::Notes: {
        // The typing limits; a longer stored text is shown and kept whole.
        auto* box = new LimitedTextEdit(field.kind == Field::Title ? 250 : 255, this);
        c->*std::get<QPlainTextEdit * Controls::*>(field.slot) = box;
        // Tab would otherwise be typed into the text, and the user could not leave the box by
        // keyboard in the field order.
        box->setTabChangesFocus(true);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Sets both height limits, which is final for the title. The notes case then raises the
        // minimum and lifts the maximum, so that box can grow. With a line spacing of 16 the title
        // is 3 * 16 + 12 = 60 pixels high and the notes at least 76.
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 3 + 12);
        if (field.kind == Field::Title) {
            RecordKit::setBackColour(box, RecordKit::normalColour);
        } else {
            box->setMinimumHeight(box->fontMetrics().lineSpacing() * 4 + 12);
            box->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        control = box;
        break;
    }
    case Field::Choice: {
        QComboBox* box = RecordKit::makeChoiceBox(this, field.choices);
        c->*std::get<QComboBox * Controls::*>(field.slot) = box;
        control = box;
        break;
    }
    case Field::Publisher: {
        auto* box = new DataCombo(this);
        c->*std::get<DataCombo * Controls::*>(field.slot) = box;
        box->setMinimumContentsLength(24);
        control = box;
        break;
    }
    case Field::Check: {
        // The check box carries its own caption, so layOutFields() makes no separate label for
        // this kind.
        auto* box = new QCheckBox(field.label, this);
        c->*std::get<QCheckBox * Controls::*>(field.slot) = box;
        control = box;
        break;
    }
    }
    control->setObjectName(QLatin1String(field.name));
    control->setToolTip(field.toolTip);
    return control;
}

void frmBookMaintenance::createControls()
{
    c->heading = new QLabel(QStringLiteral("Book Maintenance"), this);
    c->heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont(QStringLiteral("Times New Roman"), 18, QFont::Bold);
    c->heading->setFont(headingFont);
    c->heading->setAlignment(Qt::AlignCenter);

    c->dboBookLkup = new DataCombo(this);
    c->dboBookLkup->setObjectName(QStringLiteral("dboBookLkup"));
    c->dboBookLkup->setMinimumContentsLength(30);

    // Appends in table order, so m_fieldControls[i] belongs to fields()[i]. Layout and binding
    // pair the two by index; adding a widget to this list by hand, or running this twice, would
    // bind columns to the wrong boxes.
    for (const Field& field : fields())
        m_fieldControls.push_back(createField(field));

    c->dbgBookAuthor = new DataGrid(this);
    c->dbgBookAuthor->setObjectName(QStringLiteral("dbgBookAuthor"));
    c->dbgBookAuthor->setToolTip(
        QStringLiteral("To select an author for deletion click the far left column"));
    c->dbgBookAuthor->setColumns({{QStringLiteral("authorid"), QStringLiteral("authorid")},
                                  {QStringLiteral("First Name"), QStringLiteral("authorfirstname")},
                                  {QStringLiteral("Surname"), QStringLiteral("authorsurname")}});
    c->dbgBookTopic = new DataGrid(this);
    c->dbgBookTopic->setObjectName(QStringLiteral("dbgBookTopic"));
    c->dbgBookTopic->setToolTip(QStringLiteral("To select a topic for deletion click the far left column"));
    // The columns get captions but no data fields yet. loadSources() fills those in from the topic
    // source once it has been read and its field names are known.
    c->dbgBookTopic->setColumns({{QStringLiteral("topicid"), {}},
                                 {QStringLiteral("BookId"), {}},
                                 {QStringLiteral("Description "), {}},
                                 {QStringLiteral("Notes"), {}}});
    for (DataGrid* grid : {c->dbgBookAuthor, c->dbgBookTopic}) {
        grid->setMinimumWidth(340);
        grid->horizontalHeader()->setDefaultSectionSize(80);
    }
    c->authorHeading = new QLabel(QStringLiteral("Associate Book with Author(s)"), this);
    c->topicHeading = new QLabel(QStringLiteral("Associate Book with Topic(s)"), this);
    // The headings name their grids for a screen reader.
    c->dbgBookAuthor->setAccessibleName(c->authorHeading->text());
    c->dbgBookTopic->setAccessibleName(c->topicHeading->text());
    m_authors.grid = c->dbgBookAuthor;
    m_topics.grid = c->dbgBookTopic;

    c->cmdFirst = makeButton(this, QStringLiteral("cmdFirst"), QStringLiteral("First"), ButtonRole::FirstLast,
                             QStringLiteral("Click to move to first book in list"));
    c->cmdPrevious =
        makeButton(this, QStringLiteral("cmdPrevious"), QStringLiteral("Previous"), ButtonRole::PreviousNext,
                   QStringLiteral("Click to move to previous book in list"));
    c->cmdNext = makeButton(this, QStringLiteral("cmdNext"), QStringLiteral("Next"), ButtonRole::PreviousNext,
                            QStringLiteral("Click to move to next book in list"));
    c->cmdLast = makeButton(this, QStringLiteral("cmdLast"), QStringLiteral("Last"), ButtonRole::FirstLast,
                            QStringLiteral("Click to move to last book in list"));
    c->cmdAdd = makeButton(this, QStringLiteral("cmdAdd"), QStringLiteral("Add "), ButtonRole::Add,
                           QStringLiteral("Click to add new book"));
    c->cmdDelete = makeButton(this, QStringLiteral("cmdDelete"), QStringLiteral("Delete "),
                              ButtonRole::DeleteConfirm, QStringLiteral("Click to delete this book"));
    c->cmdConfirmAdd =
        makeButton(this, QStringLiteral("cmdConfirmAdd"), QStringLiteral("Confir&m Add"),
                   ButtonRole::DeleteConfirm, QStringLiteral("Click to confirm the new book details"));
    c->cmdCancelAdd =
        makeButton(this, QStringLiteral("cmdCancelAdd"), QStringLiteral("Canc&el Add"), ButtonRole::CancelAdd,
                   QStringLiteral("Click to cancel the addition of the new book"));
    c->cmdExit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    c->cmdHelp = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    c->cmdPrintLabel = makeButton(this, QStringLiteral("cmdPrintLabel"), QStringLiteral("Print Label"),
                                  ButtonRole::Print, QStringLiteral("Click to print a label for this book"));
    c->cmdAddAuthor =
        makeButton(this, QStringLiteral("cmdAddAuthor"), QStringLiteral("Add A&uthor"), ButtonRole::Add,
                   QStringLiteral("Click in order to add an author to this book"));
    c->cmdDeleteAuthor = makeButton(this, QStringLiteral("cmdDeleteAuthor"), QStringLiteral("Delete Aut&hor"),
                                    ButtonRole::DeleteConfirm,
                                    QStringLiteral("Click to remove selected author from this book"));
    c->cmdAddTopic =
        makeButton(this, QStringLiteral("cmdAddTopic"), QStringLiteral("&Add Topic"), ButtonRole::Add,
                   QStringLiteral("Click here to select a topic to allocate this book to"));
    c->cmdDeleteTopic = makeButton(this, QStringLiteral("cmdDeleteTopic"), QStringLiteral("Delete &Topic"),
                                   ButtonRole::DeleteConfirm,
                                   QStringLiteral("Click here to remove the book from the selected topic"));
    m_authors.addButton = c->cmdAddAuthor;
    m_authors.deleteButton = c->cmdDeleteAuthor;
    m_topics.addButton = c->cmdAddTopic;
    m_topics.deleteButton = c->cmdDeleteTopic;

    // Comes before the New button and the guide because the tab order later runs from the details
    // to them. The details hold panels that call back into this screen, but those callbacks are
    // run on use, not while they are made.
    createDetails();
    c->cmdNewPublisher = NewReferenceRow::makeButton(this, QStringLiteral("cmdNewPublisher"),
                                                     QStringLiteral("Ne&w…"), QStringLiteral("publisher"));
    c->guide = new BookStartGuide(this);

    c->stbContents = new RecordKit::RecordStatusBar(
        {RecordKit::RecordStatusBar::Panel::Text, RecordKit::RecordStatusBar::Panel::Position,
         RecordKit::RecordStatusBar::Panel::Caps, RecordKit::RecordStatusBar::Panel::Num,
         RecordKit::RecordStatusBar::Panel::Date, RecordKit::RecordStatusBar::Panel::Time},
        this);

    RecordKit::blockLookupKeys(c->dboBookLkup);
}

// Builds the left half from the two tables and returns a layout without a parent, which layOut()
// must add to another one. Labels are made here and get their control as buddy, so the letter
// after & in a label moves the focus to its box.
QLayout* frmBookMaintenance::layOutFields()
{
    auto* main = new QGridLayout;
    auto* checks = new QGridLayout;
    QList<QWidget*> notes;
    std::vector<QGridLayout*> frameGrids;
    auto* framesGrid = new QGridLayout;
    // frameGrids grows in step with frames(), so the index found for an area further down also
    // picks the right inner grid.
    for (const Frame& frame : frames()) {
        auto* box = new QGroupBox(frame.title, this);
        auto* grid = new QGridLayout(box);
        grid->setColumnStretch(2, 1);
        framesGrid->addWidget(box, frame.row, frame.column);
        frameGrids.push_back(grid);
    }
    for (std::size_t i = 0; i < fields().size(); ++i) {
        const Field& field = fields()[i];
        QWidget* control = m_fieldControls[i];
        const Field::Place& place = field.place;
        if (place.area == Field::Main) {
            auto* label = new QLabel(field.label, this);
            label->setBuddy(control);
            if (auto* box = qobject_cast<QComboBox*>(control))
                RecordKit::nameEditPart(box, field.label);
            if (field.kind == Field::Key)
                label->setObjectName(QStringLiteral("lblBookID"));
            // The label sits one column before its control: Condition at column 1 has its label in
            // column 0, and Cover at column 3 has its label in column 2 of the same row. The title
            // and publisher span three columns and so end under Cover.
            main->addWidget(label, place.row, place.column - 1,
                            field.kind == Field::Title ? Qt::AlignTop : Qt::Alignment());
            if (control == c->cboPublisher) {
                // New… at the end of the publisher's own room, so the fields need no more width.
                auto* row = new QHBoxLayout;
                row->addWidget(control, 1);
                row->addWidget(c->cmdNewPublisher);
                main->addLayout(row, place.row, place.column, 1, place.span);
            } else {
                main->addWidget(control, place.row, place.column, 1, place.span,
                                field.kind == Field::Key ? Qt::AlignLeft : Qt::Alignment());
            }
        } else if (place.area == Field::Checks) {
            // The column from the table decides the order on screen, not the table's own order:
            // Illustrated, First Edition, Bibliography. The table order is the Tab order.
            checks->addWidget(control, 0, place.column);
        } else if (place.area == Field::NotesArea) {
            auto* label = new QLabel(field.label, this);
            label->setBuddy(control);
            // Label and box are kept back and added after the frames and check boxes, which puts
            // the notes at the bottom although the table has them in the middle.
            notes << label << control;
        } else {
            for (std::size_t f = 0; f < frames().size(); ++f) {
                if (frames()[f].area != place.area)
                    continue;
                QGridLayout* grid = frameGrids[f];
                // The label's parent is the group box itself, the widget the inner grid is
                // installed on.
                auto* label = new QLabel(field.label, grid->parentWidget());
                label->setBuddy(control);
                grid->addWidget(label, place.row, 0);
                grid->addWidget(control, place.row, 1);
            }
        }
    }
    // Column 3 holds nothing; it takes the spare width, so the three check boxes stay together at
    // the left.
    checks->setColumnStretch(3, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(main);
    left->addLayout(framesGrid);
    left->addLayout(checks);
    // The list holds the notes' label and then the box. Only the box gets a stretch, so extra
    // height goes to the notes and not to gaps between the fields.
    for (QWidget* widget : notes)
        left->addWidget(widget, widget == c->Text3 ? 1 : 0);
    return left;
}

void frmBookMaintenance::layOut()
{
    auto* lookupRow = new QHBoxLayout;
    auto* lookupLabel = new QLabel(QStringLiteral("Book List"), this);
    lookupLabel->setBuddy(c->dboBookLkup);
    lookupRow->addWidget(lookupLabel);
    lookupRow->addWidget(c->dboBookLkup, 1);

    QLayout* left = layOutFields();
    auto* authorButtons = new QHBoxLayout;
    authorButtons->addWidget(c->cmdAddAuthor);
    authorButtons->addWidget(c->cmdDeleteAuthor);
    authorButtons->addStretch();
    auto* topicButtons = new QHBoxLayout;
    topicButtons->addWidget(c->cmdAddTopic);
    topicButtons->addWidget(c->cmdDeleteTopic);
    topicButtons->addStretch();
    auto* authorCaption = new QLabel(QStringLiteral("Author/s"), c->dbgBookAuthor);
    auto* topicCaption = new QLabel(QStringLiteral("Topic Classication"), c->dbgBookTopic);
    authorCaption->hide();
    topicCaption->hide();
    auto* right = new QVBoxLayout;
    right->addWidget(c->authorHeading);
    right->addWidget(c->dbgBookAuthor, 1);
    right->addLayout(authorButtons);
    right->addSpacing(8);
    right->addWidget(c->topicHeading);
    right->addWidget(c->dbgBookTopic, 1);
    right->addLayout(topicButtons);

    auto* body = new QHBoxLayout;
    // Spare width is shared three to two between the fields and the author and topic grids.
    body->addLayout(left, 3);
    body->addSpacing(12);
    body->addLayout(right, 2);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {c->cmdFirst, c->cmdPrevious, c->cmdNext, c->cmdLast})
        buttons->addWidget(b);
    buttons->addSpacing(16);
    for (QPushButton* b : {c->cmdAdd, c->cmdDelete, c->cmdConfirmAdd, c->cmdCancelAdd})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {c->cmdPrintLabel, c->cmdHelp, c->cmdExit})
        buttons->addWidget(b);

    // The further details stand beside the original fields, which keep their size and places.
    auto* original = new QVBoxLayout;
    original->addWidget(c->heading);
    original->addLayout(lookupRow);
    original->addLayout(body, 1);
    // Panels that make the details taller than the fields make the screen grow.
    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 33, 0, 0);
    side->addWidget(c->grpBookDetails);
    auto* fields = new QHBoxLayout;
    fields->addLayout(original);
    fields->addLayout(side);
    // Everything above the buttons scrolls where the screen is given less room than it asks
    // for (a small display): the buttons and the status bar stay in view.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(c->guide);
    layout->addWidget(new FieldScrollArea(fields, this), 1);
    layout->addLayout(buttons);
    layout->addWidget(c->stbContents);
    layout->setContentsMargins(10, 6, 10, 0);
    // The larger of the layout's own wish and a computed minimum, for width and height apart. With
    // a spacing of 6, details 300 wide and a right margin of 10, the width is at least 1000 + 6 +
    // 300 + 10 = 1316, and the height at least 640. The details' width is already fixed by
    // createDetails() at this point.
    resize(sizeHint().expandedTo(QSize(originalWidth + fields->spacing() + c->grpBookDetails->width() +
                                           layout->contentsMargins().right(),
                                       640)));
}

// QWidget::setTabOrder() links two widgets at a time, so the list is built first and then joined
// pair by pair. It ends with Exit, where setGroupTabOrder() takes up the chain.
void frmBookMaintenance::setTabOrder()
{
    // The fields in their order, then the lists and the buttons, then the further details
    // and the panels under them.
    QList<QWidget*> order;
    for (QWidget* control : m_fieldControls) {
        // Asks the widget instead of naming the book number, so any field made without Tab focus
        // drops out of the chain by itself.
        if (control->focusPolicy() & Qt::TabFocus)
            order << control;
    }
    order << QList<QWidget*>{c->dboBookLkup,  c->dbgBookAuthor, c->cmdAddAuthor,   c->cmdDeleteAuthor,
                             c->dbgBookTopic, c->cmdAddTopic,   c->cmdDeleteTopic, c->cmdFirst,
                             c->cmdPrevious,  c->cmdNext,       c->cmdLast,        c->cmdAdd,
                             c->cmdDelete,    c->cmdConfirmAdd, c->cmdCancelAdd,   c->cmdPrintLabel,
                             c->cmdHelp,      c->cmdExit};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setGroupTabOrder();
}

// Kept apart from the rest because bindDetails() may replace the widgets of the details group, and
// new widgets need their places in the chain again. Starting from Exit joins them to the unchanged
// first part.
void frmBookMaintenance::setGroupTabOrder()
{
    QList<QWidget*> order{c->cmdExit};
    order << c->grpBookDetails->tabOrder();
    // The additions around the fields come last (New… is at hand by its Alt key too).
    order << c->cmdNewPublisher;
    order << c->guide->findChildren<QWidget*>();
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmBookMaintenance::createDetails()
{
    c->grpBookDetails = new BookFieldsGroup(this);
    // The catalogue has not been read at this point, so the group begins with the built-in fields.
    // bindDetails() exchanges them when the catalogue turns out to have fields of its own.
    c->grpBookDetails->setFields(BookFields::builtIn());
    placePanels();
    c->grpBookDetails->setFixedWidth(300);
}

void frmBookMaintenance::placePanels()
{
    // Each panel of the screen (the book's pictures, its loan) is a widget of its own, placed
    // here under the further details: c->grpBookDetails->addPanel(panel).
    BookLookupPanel::Screen screen;
    // The lookup panel gets these functions in place of a pointer to the screen, so it can reach
    // just what they offer. They capture the screen, which is also the panel's parent.
    screen.shownBook = [this] { return shownBook(); };
    screen.currentBookId = [this] { return currentBookId(); };
    screen.isAdding = [this] { return isAdding(); };
    screen.showIsbn = [this](const QString& isbn) {
        if (auto* box = qobject_cast<QLineEdit*>(c->grpBookDetails->control(QStringLiteral("BookISBN")))) {
            // setText() alone emits textChanged but not textEdited, the signal Qt keeps for the
            // user's own typing. It is emitted by hand, so that what listens for typing sees this
            // value as well.
            box->setText(isbn);
            emit box->textEdited(isbn);
        }
    };
    // Pressing the real button keeps one way into an add. A disabled button ignores click(), so
    // wherever Add is not allowed this does nothing either.
    screen.startAdd = [this] { c->cmdAdd->click(); };
    c->pnlBookLookup = new BookLookupPanel(std::move(screen), this);
    connect(c->pnlBookLookup, &BookLookupPanel::taken, this,
            [this](const BookFacts& facts, const QList<int>& rows, const LookupMatch::Proposal& proposal,
                   const QByteArray& cover) { takeLookedUp(facts, rows, proposal, cover); });
    c->grpBookDetails->addUnder(QStringLiteral("BookISBN"), c->pnlBookLookup);
    c->pictures = new BookPicturesPanel(this);
    c->grpBookDetails->addPanel(c->pictures);
    m_loanPanel = new BookLoanPanel(this);
    c->grpBookDetails->addPanel(m_loanPanel);
    c->cmdBookHistory = new QPushButton(QStringLiteral("History of This Book"), this);
    c->cmdBookHistory->setObjectName(QStringLiteral("cmdBookHistory"));
    c->cmdBookHistory->setToolTip(
        QStringLiteral("Click to see every change made to this book, and to undo one"));
    connect(c->cmdBookHistory, &QPushButton::clicked, this, [this] {
        // With no number in the box there is no book to show a history for, and the click does
        // nothing.
        if (const std::optional<qint64> book = currentBookId())
            frmHistory::showForBook(*book);
    });
    c->grpBookDetails->addPanel(c->cmdBookHistory);
}

// Collects what the boxes show and not what the row holds, so typing that is not saved yet counts.
// Year and pages become 0 when the box is empty or not a number. A detail whose control is missing
// gives an empty text.
BookFacts frmBookMaintenance::shownBook() const
{
    const auto detail = [this](const char* column) {
        const auto* box = qobject_cast<const QLineEdit*>(c->grpBookDetails->control(QLatin1String(column)));
        return box ? box->text().trimmed() : QString();
    };
    BookFacts book;
    book.title = c->txtDescription->toPlainText().trimmed();
    book.publisher = c->cboPublisher->text();
    book.year = c->txtWhenPublished->text().toInt();
    book.pages = c->txtPages->text().toInt();
    book.edition = detail("BookEdition");
    book.series = detail("BookSeries");
    book.isbn = detail("BookISBN");
    return book;
}

// Writes the values the user accepted into the boxes, then deals with publisher, links and cover.
// `rows` names the accepted values; a box that is not named keeps its content. For the book being
// added, links and cover must wait, since there is no saved number to attach them to.
void frmBookMaintenance::takeLookedUp(const BookFacts& facts, const QList<int>& rows,
                                      const LookupMatch::Proposal& proposal, const QByteArray& cover)
{
    // Typed in as a user would type it, so that the book is saved as after any change.
    const auto typeInto = [](QWidget* control, const QString& text) {
        if (auto* box = qobject_cast<QLineEdit*>(control)) {
            box->setText(text);
            emit box->textEdited(text);
        }
    };
    const auto detail = [this](const char* column) {
        return c->grpBookDetails->control(QLatin1String(column));
    };
    // QPlainTextEdit has no textEdited signal; setPlainText() itself emits textChanged, so the
    // title needs no extra step.
    if (rows.contains(dlgLookUpBook::Title))
        c->txtDescription->setPlainText(facts.title);
    if (rows.contains(dlgLookUpBook::Year))
        typeInto(c->txtWhenPublished, QString::number(facts.year));
    if (rows.contains(dlgLookUpBook::Pages))
        typeInto(c->txtPages, QString::number(facts.pages));
    if (rows.contains(dlgLookUpBook::Edition))
        typeInto(detail("BookEdition"), facts.edition);
    if (rows.contains(dlgLookUpBook::Series)) {
        typeInto(detail("BookSeries"), facts.series);
        // A series without a known number leaves the number box alone instead of writing a 0 into
        // it.
        if (facts.seriesNumber > 0)
            typeInto(detail("BookSeriesNumber"), QString::number(facts.seriesNumber));
    }
    if (rows.contains(dlgLookUpBook::Isbn))
        typeInto(detail("BookISBN"), facts.isbn);
    // A copy, because the publisher is taken out of it once dealt with. Otherwise the later
    // apply() for the links would handle the publisher a second time.
    LookupMatch::Proposal links = proposal;
    try {
        Connection catalogue(CurrentCatalogue::instance().connectionString());
        catalogue.open();
        if (!proposal.publisher.name.isEmpty()) {
            // The publisher must be in the list to be chosen: a new one is made now.
            LookupMatch::Proposal publisherOnly;
            publisherOnly.publisher = proposal.publisher;
            // Applied with the publisher alone and 0 for the book, for the sake of the number it
            // returns, which is then chosen in the list.
            const qint64 publisher = LookupMatch::apply(catalogue, publisherOnly, 0);
            // The list is read again before the number is set, or a publisher made a moment ago
            // would not be among its rows.
            refreshPublishers();
            c->cboPublisher->setBoundText(QString::number(publisher));
            links.publisher = {};
        }
        // Both are kept together for takeLookedUpForAdded(). A second lookup during the same add
        // replaces them; addStarted() and addCancelled() drop them.
        if (isAdding()) {
            m_linksWhenAdded = links;
            m_coverWhenAdded = cover;
        } else if (const std::optional<qint64> book = currentBookId()) {
            LookupMatch::apply(catalogue, links, *book);
            reloadLinks();
            addLookedUpCover(catalogue, *book, cover);
        }
    } catch (const DbError& error) {
        MsgBox::show(this, error.description, MsgBox::Ok, MsgBox::Exclamation,
                     QStringLiteral("Look Up Book"));
    }
}

// Empty bytes mean that no cover was found or wanted, and nothing happens. A picture that cannot
// be prepared is reported with its reason and skipped, while the rest of the lookup stands. A
// DbError from storing it is left to the caller's handler.
void frmBookMaintenance::addLookedUpCover(Connection& catalogue, qint64 bookId, const QByteArray& cover)
{
    if (cover.isEmpty())
        return;
    QString reason;
    const std::optional<BookPictures::Prepared> picture =
        BookPictures::prepare(cover, QStringLiteral("cover"), &reason);
    if (!picture) {
        MsgBox::show(this, QStringLiteral("The cover found cannot be kept: %1").arg(reason), MsgBox::Ok,
                     MsgBox::Exclamation, QStringLiteral("Look Up Book"));
        return;
    }
    BookPictures::add(catalogue, bookId, *picture, BookPictures::Kind::FrontCover);
    c->pictures->setBook(bookId);
}

// Attaches the waiting links and cover to the book just saved under `key`. The links are the sign
// that a lookup was taken: without them just the lookup panel is told that the book was added,
// which happens for books typed by hand too.
void frmBookMaintenance::takeLookedUpForAdded(qint64 key)
{
    // Taken out of the member before any work, so an error in apply() cannot leave the links
    // behind for the next book. A cover not yet taken out when that happens is cleared by
    // addStarted() at the next add.
    if (const std::optional<LookupMatch::Proposal> links = std::exchange(m_linksWhenAdded, std::nullopt)) {
        try {
            Connection catalogue(CurrentCatalogue::instance().connectionString());
            catalogue.open();
            LookupMatch::apply(catalogue, *links, key);
            addLookedUpCover(catalogue, key, std::exchange(m_coverWhenAdded, {}));
        } catch (const DbError& error) {
            MsgBox::show(this, error.description, MsgBox::Ok, MsgBox::Exclamation,
                         QStringLiteral("Look Up Book"));
        }
        reloadLinks();
    }
    // The next book scanned, if any waits, is added once this add has ended.
    QTimer::singleShot(0, c->pnlBookLookup, &BookLookupPanel::bookAdded);
}

void frmBookMaintenance::addMandatoryFields()
{
    RecordKit::MandatoryFields& fields = mandatoryFields();
    fields.add(c->txtDescription, QStringLiteral("Please enter a book title"));
    fields.add(c->txtPrice, QStringLiteral("Please enter a book price"));
    fields.add(c->txtPages, QStringLiteral("Please enter number of pages"));
    fields.add(c->cboCover, QStringLiteral("Please enter cover details"));
    fields.add(c->cboCondition, QStringLiteral("Please enter condition"));
    fields.add(c->cboPublisher, QStringLiteral("Please enter publisher details"));
}

// Connects the widgets to the columns of the current book. Called from loadSources() after the
// sources have been refreshed. The widget type decides the binding for text boxes and check boxes;
// the two kinds of list are told apart by the table's kind, as they are bound in different ways.
void frmBookMaintenance::bindFields()
{
    DataControl* book = c->adoBook;
    QString publisherColumn;
    for (std::size_t i = 0; i < fields().size(); ++i) {
        const Field& field = fields()[i];
        const QString column = QLatin1String(field.column);
        QWidget* control = m_fieldControls[i];
        if (auto* box = qobject_cast<QLineEdit*>(control)) {
            // Prices are shown as currency and counts in the "####" format; the book number and
            // plain text get the default format. A buying price and a page count thus differ here
            // although both are QLineEdit.
            const DisplayFormat format = field.kind == Field::Money ? DisplayFormat(DisplayFormats::currency)
                                         : field.kind == Field::Count ? DisplayFormat(DisplayFormats::hashes)
                                                                      : DisplayFormat();
            book->bind(box, column, format);
        } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
            book->bind(box, column);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            book->bind(box, column);
        } else if (field.kind == Field::Choice) {
            book->bind(static_cast<QComboBox*>(control), column);
        } else if (field.kind == Field::Publisher) {
            // The column is noted now and bound after the loop, once the list has its rows and can
            // turn the stored number into a name.
            publisherColumn = column;
        }
    }
    // The publisher list shows the names of the publishers and writes the number.
    c->cboPublisher->setRowSource(c->adoPublisher, QStringLiteral("PublisherName"),
                                  QStringLiteral("PublisherID"));
    c->cboPublisher->setDataBinding(book, publisherColumn);
    c->dboBookLkup->setRowSource(c->adoBookLkup, QStringLiteral("bookdescription"), QStringLiteral("BookID"));
    c->dbgBookAuthor->setDataSource(c->adoAuthor);
    c->dbgBookTopic->setDataSource(c->adoTopic);
    bindDetails();
}

// Binds the details group, after remaking its fields if needed. Comparing the number of fields is
// enough on the first load, as the group then holds the built-in ones. After a rename or a move
// the number is unchanged, so followBookFields() passes true to force the remake.
void frmBookMaintenance::bindDetails(bool remake)
{
    // The catalogue's own fields join the built-in ones; a catalogue without any (nearly all)
    // keeps the group as it was made.
    try {
        const BookFields::Table fields = BookFields::ofCatalogue(c->adoBook->connection());
        if (remake || fields.size() != BookFields::builtIn().size()) {
            c->grpBookDetails->setFields(fields);
            setGroupTabOrder();
        }
    } catch (const DbError&) {
        // The built-in fields stay: the catalogue's own could not be read.
    }
    // Runs whether or not the group was remade: new widgets have no binding yet, and after a
    // failed read the built-in ones still need theirs.
    c->grpBookDetails->bind(c->adoBook, guard());
}

void frmBookMaintenance::followBookFields()
{
    // A pending edit is saved first; the rows are read again with the fields' columns, and the
    // screen comes back to the book it showed.
    Recordset& books = c->adoBook->recordset();
    // Nothing to follow before the first load, and a row being added would be lost by the refresh
    // below.
    if (!books.isOpen() || isAdding())
        return;
    const std::optional<qint64> book = currentBookId();
    // run() gives false when the save fails. Stopping there keeps the user's edit on the screen,
    // where a refresh would throw it away. With no current row there is nothing to save and the
    // step is skipped.
    if (!books.isBOF() && !books.isEOF() && !c->adoBook->run([&] { books.move(0); }))
        return;
    // A read of the schema first: the connection then knows the new columns before "select *"
    // is prepared (a statement prepared on the schema it knew counts the columns it had).
    try {
        c->adoBook->connection().select(ScreenStatements::readSchema).next();
    } catch (const DbError&) {
        // The refresh below reports what is wrong.
    }
    c->adoBook->refresh();
    bindDetails(true);
    // The refresh loses the position, so the book is looked up again by its number. If it is no
    // longer among the rows, the find ends at EOF, and the first row is shown so that the screen
    // does not stand past the end.
    if (book)
        moveBrowse([&](Recordset& rows) {
            rows.find(QStringLiteral("BookID = %1").arg(*book));
            if (rows.isEOF())
                rows.moveFirst();
        });
}

void frmBookMaintenance::connectActions()
{
    // The main path of data through the screen: whichever way the current book changes, by button,
    // lookup or refresh, links and panels follow from this one signal.
    connect(c->adoBook, &DataControl::moveComplete, this, &frmBookMaintenance::reloadLinks);
    connect(c->adoTopic, &DataControl::willChangeRecord, this, &frmBookMaintenance::topicWillChangeRecord);
    // Needed for whenPublishedLeft(), which acts when this box loses the focus; eventFilter() sees
    // that event for the boxes it is installed on.
    c->txtWhenPublished->installEventFilter(this);
    connect(c->cmdAddTopic, &QPushButton::clicked, this, [this] { openPicker(m_topicPicker, true); });
    connect(c->cmdNewPublisher, &QPushButton::clicked, this, &frmBookMaintenance::newPublisher);
    connect(c->guide, &BookStartGuide::newPublisher, this, &frmBookMaintenance::newPublisher);
    // The key of the new author or topic is not used: nothing is linked to the book here. The
    // guide is merely checked again, as the missing kind of row now exists.
    const auto refreshGuide = [this](qint64) { showGuidance(); };
    connect(c->guide, &BookStartGuide::newAuthor, this, [this, refreshGuide] {
        NewReferenceRow::open(this, NewReferenceRow::authorScreen, {}, refreshGuide);
    });
    connect(c->guide, &BookStartGuide::newTopic, this, [this, refreshGuide] {
        NewReferenceRow::open(this, NewReferenceRow::topicScreen, {}, refreshGuide);
    });
    connect(c->cmdAddAuthor, &QPushButton::clicked, this, [this] { openPicker(m_authorPicker, false); });
    connect(c->cmdDeleteTopic, &QPushButton::clicked, this, [this] {
        // The number is read at the click, not when the connection is made, so it is that of the
        // book then shown. Without a book the click is ignored.
        if (const auto book = currentBookId())
            BookLinks::unlinkSelected(this, m_topics, *book);
    });
    connect(c->cmdDeleteAuthor, &QPushButton::clicked, this, [this] {
        if (const auto book = currentBookId())
            BookLinks::unlinkSelected(this, m_authors, *book);
    });
    // Both grids get the same handling of the Delete key. It acts on the current row, while the
    // buttons act on the selected one. `side` points to a member of this screen, so it lasts as
    // long as the connection.
    for (LinkSide* side : {&m_topics, &m_authors}) {
        connect(side->grid, &DataGrid::keyDown, this, [this, side](int key) {
            const auto book = currentBookId();
            if (key == Qt::Key_Delete && book)
                BookLinks::unlinkCurrent(this, *side, *book);
        });
    }
    connect(c->cmdPrintLabel, &QPushButton::clicked, this, &frmBookMaintenance::printLabel);
    Help::connectHelpButton(c->cmdHelp, helpContextId());
}

// Starts the reads of an unfiltered screen from a connection string alone, without using any
// control. The statements are the ones createDataControls() gives its sources and must be changed
// together with them. The books have a read to themselves; the smaller lists go together.
void frmBookMaintenance::beginReads(BegunReads& reads, const QString& connectionString)
{
    DataControl::beginRead(reads, connectionString, ScreenStatements::books);
    DataControl::beginReadsTogether(reads, connectionString,
                                    {ScreenStatements::authorLookup, noBookLinks(BookLinks::authorSide()),
                                     noBookLinks(BookLinks::topicSide()), ScreenStatements::bookLookup,
                                     ScreenStatements::bookPublishers});
}

// A side's list statement ends where the book's number belongs. Adding 0 there completes it for no
// real book, so the source has its columns but no links; BookLinks::reload() is later given the
// true number.
QString frmBookMaintenance::noBookLinks(const LinkSide& side)
{
    return side.listStatement + QStringLiteral("0");
}

// Gives the sources their statements and connection and starts reading ahead, without waiting for
// rows. Nothing is bound here, so it can run before the widgets exist, but the data controls must.
bool frmBookMaintenance::beginLoad()
{
    const QString connection = CurrentCatalogue::instance().connectionString();
    // Filtered mode is chosen once, here, from the hand-over flag of the search.
    const bool filtered = CurrentCatalogue::instance().filterPending();
    // The statements are exchanged before readAhead(), or the whole catalogue would be read and
    // then not used. The hand-over flag is left standing here; loadSources() clears it.
    if (filtered) {
        c->adoBookLkup->setRecordSource(ScreenStatements::hitListLookup);
        c->adoBook->setRecordSource(ScreenStatements::hitListBooks);
    }
    // The books, by far the largest read, beside the lists the screen only reads, which share
    // one connection; load() takes them in its order. Each read opens the connection its
    // controls then keep.
    const std::vector<DataControl*> lists{c->adoAuthorLkup, c->adoAuthor, c->adoTopic, c->adoBookLkup,
                                          c->adoPublisher};
    for (DataControl* source : lists)
        source->setConnectionString(connection);
    c->adoBook->setConnectionString(connection);
    c->adoBook->readAhead();
    DataControl::readAheadTogether(lists);
    return filtered;
}

void frmBookMaintenance::load(bool filtered)
{
    {
        // While this is set, reloadLinks() returns at once, so the moves made by the refreshes do
        // not query links and panels for sources that are only partly ready. The rollback restores
        // the old value even if loading throws, and a single reload follows afterwards.
        const QScopedValueRollback<bool> loading(m_loading, true);
        loadSources(filtered);
    }
    reloadLinks();
}

void frmBookMaintenance::loadSources(bool filtered)
{
    for (DataControl* source :
         {c->adoAuthorLkup, c->adoAuthor, c->adoTopic, c->adoBook, c->adoBookLkup, c->adoPublisher}) {
        // In filtered mode these two are read after the rest, in the block below, with the lookup
        // list before the books.
        if (filtered && (source == c->adoBook || source == c->adoBookLkup))
            continue;
        source->refresh();
    }
    if (filtered) {
        // Cleared as soon as it is used, so that a book screen opened later shows the whole
        // catalogue again. This screen remembers its own mode in m_filtered.
        CurrentCatalogue::instance().setFilterPending(false);
        m_filtered = true;
        c->adoBookLkup->refresh();
        c->adoBook->refresh();
        c->stbContents->setPanelText(1, QStringLiteral("Filtered"));
        // No adding among the hits of a search; addFrom() likewise refuses a filtered screen.
        setAddAllowed(false);
        // The hit list's rows are read again after a delete, as their statement gives them.
        setOrderField({});
    }
    bindFields();
    // The topic grid's columns take the names of the topic source's fields.
    const Recordset& topics = c->adoTopic->recordset();
    // Limited both by the grid's four columns and by the fields there are, so a source with fewer
    // fields leaves the remaining columns without one.
    for (int i = 0; i < 4 && i < topics.fieldCount(); ++i)
        c->dbgBookTopic->setColumnDataField(i, topics.fieldName(i));
}

// Taken from the box the user sees. An empty box does not convert, which gives nullopt; "17" gives
// 17. Callers treat nullopt as no saved book and do nothing.
std::optional<qint64> frmBookMaintenance::currentBookId() const
{
    bool ok = false;
    const qint64 id = c->txtBookID->text().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Brings pictures, topics, authors and loan to the current book. It runs after each completed move
// and is also called directly after links were added, when no move takes place.
void frmBookMaintenance::reloadLinks()
{
    const Recordset& books = c->adoBook->recordset();
    if (m_loading)
        return;
    // Without a current saved row there is no number to read. The pictures are emptied, as they
    // would otherwise still show the previous book; the grids and the loan panel are left as they
    // are.
    if (!books.isOpen() || books.isBOF() || books.isEOF() || books.editMode() == Recordset::EditAdd) {
        c->pictures->setBook(std::nullopt);
        return;
    }
    const qint64 id = books.value(QStringLiteral("bookid")).toLongLong();
    c->pictures->setBook(id);
    BookLinks::reload(m_topics, id);
    BookLinks::reload(m_authors, id);
    m_loanPanel->showBook(id);
}

// Before the topic source changes its record, number boxes that were left empty are filled with 0.
// Boxes with any content are not touched.
void frmBookMaintenance::topicWillChangeRecord()
{
    for (QLineEdit* box : {c->txtPages, c->txtWhenPublished, c->txtWhenSold, c->txtMaps, c->txtPlans,
                           c->txtIllustrations, c->txtWhenPurchased}) {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    }
}

void frmBookMaintenance::whenPublishedLeft()
{
    // Acts on an empty box only. The row itself is written just when an edit is already pending;
    // so passing through the empty box of an unchanged book puts a 0 on the screen but does not
    // start an edit.
    if (!c->txtWhenPublished->text().isEmpty())
        return;
    Recordset& books = c->adoBook->recordset();
    // A box the user emptied hands the 0 to the row as well; the box then shows the 0 as
    // typed rather than in the "####" format.
    if (books.isOpen() && !books.isBOF() && !books.isEOF() && books.editMode() != Recordset::EditNone)
        c->adoBook->run([&] { books.setValue(QStringLiteral("BookWhenPublished"), 0); });
    c->txtWhenPublished->setText(QStringLiteral("0"));
}

bool frmBookMaintenance::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only noticed, not consumed: it goes on to the base class, whose own filtering
    // still has to see it.
    if (watched == c->txtWhenPublished && event->type() == QEvent::FocusOut)
        whenPublishedLeft();
    return RecordScreen::eventFilter(watched, event);
}

void frmBookMaintenance::keyPressEvent(QKeyEvent* event)
{
    // Exit is the window's Cancel button: Esc presses it. A key reaches here only when no
    // control took it; an open drop-down list takes its Escape and closes, the screen stays.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        c->cmdExit->click();
        return;
    }
    RecordScreen::keyPressEvent(event);
}

// Looks through the number boxes and then the two prices for the first value that does not parse,
// focuses it and returns true. Empty boxes are passed over. "12a" in the pages fails as a number
// and is selected; if every box parses, the result is false and the focus stays.
bool frmBookMaintenance::focusRefusedValue()
{
    // The store refused a value pasted past a key filter: the box holding it takes the focus,
    // so the user sees what to correct (the book stays current and nothing was written).
    const auto takeFocus = [this](QLineEdit* box) {
        // Moving the focus would start the check of the box being left, which could pull the focus
        // back or show a second message. The checks are suspended until this lambda returns.
        const RecordKit::ValidationGuard::Suspension suspended(guard());
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return true;
    };
    for (QLineEdit* box : c->numberBoxes()) {
        bool ok = false;
        box->text().toLongLong(&ok);
        if (!box->text().trimmed().isEmpty() && !ok)
            return takeFocus(box);
    }
    for (QLineEdit* box : {c->txtPrice, c->txtSell}) {
        if (!box->text().trimmed().isEmpty() && !Money::parse(box->text().trimmed()))
            return takeFocus(box);
    }
    return false;
}

void frmBookMaintenance::addStarted()
{
    // What an earlier add may have left waiting must not be attached to this book.
    m_linksWhenAdded.reset();
    m_coverWhenAdded.clear();
    // A new book has no pictures until it is saved.
    c->pictures->setBook(std::nullopt);
    for (QCheckBox* box : {c->chkIllustrated, c->chkFirstEdition, c->chkBibliography})
        box->setChecked(false);
}

// True means that the delete may go on. A book that was never lent, or no book at all, passes
// without a question. If the loans cannot be read, the answer is false, so a book is not deleted
// without its loans having been looked at.
bool frmBookMaintenance::confirmLoanHistoryKept()
{
    const auto book = currentBookId();
    if (!book)
        return true;
    try {
        const Connection& catalogue = SharedCatalogue::connection();
        const auto open = Loans::currentLoanOf(catalogue, *book);
        // An open loan is enough to ask, and so is any earlier one. The wording below tells the
        // two apart.
        if (!open && Loans::loanCountOfBook(catalogue, *book) == 0)
            return true;
        const QString state =
            open ? QStringLiteral("This book is on loan: %1.").arg(Loans::describe(*open, Today::date()))
                 : QStringLiteral("This book has been lent before.");
        return MsgBox::show(this,
                            MsgBox::lines(
                                {state, QStringLiteral("Its loans stay in the loan history under its title."),
                                 QString(), QStringLiteral("Delete the book all the same?")}),
                            MsgBox::YesNo, MsgBox::Question, QStringLiteral("Delete Book"),
                            MsgBox::No) == MsgBox::Yes;
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, QStringLiteral("Delete Book"));
        return false;
    }
}

bool frmBookMaintenance::beforeDelete()
{
    // A book lent out or lent before: the collector may not have it in hand.
    if (!confirmLoanHistoryKept())
        return false;
    // A notice, not a question: it has just an OK button, and the delete goes on after it.
    if (rowTotal() == 1) {
        MsgBox::show(
            this,
            MsgBox::lines({QStringLiteral("You are about to delete the last book!"),
                           QStringLiteral("some forms may not function correctly as a result"), QString(),
                           QStringLiteral("You can correct these by adding at least one book")}),
            MsgBox::Ok, MsgBox::Exclamation, QStringLiteral("Delete last book"));
    }
    // A pending edit is saved first; a refused one stops the delete.
    Recordset& books = c->adoBook->recordset();
    // Moving by 0 rows stays on the same book but makes the recordset save what is pending. The
    // result of run() is the answer to the base class, so a failed save cancels the delete.
    return c->adoBook->run([&] { books.move(0); });
}

// Starts an add with title, publisher, price and notes filled in. True means the add is under way
// and `whenSaved` will get the book's number once it is saved; false means that nothing was kept,
// and the callback will not be run.
bool frmBookMaintenance::addFrom(const NewBook& book, std::function<void(qint64)> whenSaved)
{
    if (isAdding() || isFiltered())
        return false;
    addAction();
    // addAction() may end without an add having begun, so its outcome is checked before anything
    // is typed; otherwise the texts would overwrite the book on show.
    if (!isAdding())
        return false;
    // Written into the new row as typing would write them.
    c->txtDescription->setPlainText(book.title);
    // Without a publisher name the choice is left to the user, who must make it before the book
    // can be confirmed.
    if (!book.publisher.isEmpty())
        c->cboPublisher->pickText(book.publisher);
    // As in takeLookedUp(), a line edit needs textEdited sent by hand, while the multi-line boxes
    // for title and notes signal their own change.
    c->txtPrice->setText(book.price);
    emit c->txtPrice->textEdited(book.price);
    c->Text3->setPlainText(book.notes);
    m_whenAdded = std::move(whenSaved);
    return true;
}

void frmBookMaintenance::addConfirmed()
{
    // Emptied before it is called, so the callback runs once for this add and cannot be met again
    // by the next one or by afterExitSave().
    if (auto whenAdded = std::exchange(m_whenAdded, {}))
        whenAdded(newRowKey());
    takeLookedUpForAdded(newRowKey());
    // Also needed when nothing was looked up, since takeLookedUpForAdded() reloads the links only
    // if it had some to apply.
    reloadLinks();
}

void frmBookMaintenance::addCancelled()
{
    // A callback left here would be run for the next book confirmed, although it belongs to the
    // one given up.
    m_whenAdded = {};
    m_linksWhenAdded.reset();
    m_coverWhenAdded.clear();
}

void frmBookMaintenance::afterExitSave()
{
    // An edit pending in the topic source is saved by a move of 0 rows, as for the books. With no
    // current topic row there is nothing to save.
    Recordset& topics = c->adoTopic->recordset();
    if (topics.isOpen() && !topics.isBOF() && !topics.isEOF())
        c->adoTopic->run([&] { topics.move(0); });
    // A new book from a wish, saved as the screen closes, is done with the wish as Confirm is.
    if (auto whenAdded = std::exchange(m_whenAdded, {})) {
        // The number comes from the current row of the books. If there is none, the callback has
        // already been taken out and is dropped without being run.
        const Recordset& books = c->adoBook->recordset();
        if (!books.isBOF() && !books.isEOF())
            whenAdded(books.value(QStringLiteral("BookID")).toLongLong());
    }
}

void frmBookMaintenance::refreshPublishers()
{
    // First the source, then the box that shows its rows; the other way round the list would be
    // filled from the old rows.
    c->adoPublisher->refresh();
    c->cboPublisher->reFill();
}

// Shows the picker for one side, making it if there is none. `picker` refers to the screen's own
// QPointer, which turns null when the window is destroyed, so a picker still open is brought
// forward and not opened twice.
void frmBookMaintenance::openPicker(QPointer<LinkPicker>& picker, bool topicSide)
{
    // A picker closed a moment ago may still wait for its deletion.
    if (!picker || picker->isUnloaded()) {
        std::unique_ptr<LinkPicker> created;
        if (topicSide)
            created = std::make_unique<dlgGetTopic>(this);
        else
            created = std::make_unique<dlgGetAuthor>(this);
        // Noted before the ownership moves on: after std::move the unique_ptr is empty, and the
        // pointer is still needed for focusList().
        picker = created.get();
        if (ScreenHost* main = ScreenHost::instance()) {
            main->addChild(std::move(created));
            picker->focusList();
            return;
        }
        // Without the main window (a screen on its own) the picker is a window of its own.
        created.release()->setParent(this, Qt::Window);
    }
    // A picker placed in the main window has a sub-window and is raised through the host; one that
    // stands alone is shown as an ordinary window.
    if (ScreenHost* main = ScreenHost::instance(); main && picker->subWindow())
        main->bringToFront(picker);
    else
        picker->show();
    picker->raise();
    picker->activateWindow();
    picker->focusList();
}

void frmBookMaintenance::newPublisher()
{
    // The box itself is the caller, so the focus returns to it afterwards. It is also the guard
    // for `this` in the callback: the box is a child of the screen, and open() does not run the
    // callback once its caller is gone.
    NewReferenceRow::open(c->cboPublisher, NewReferenceRow::publisherScreen, c->cboPublisher->typedText(),
                          [this](qint64 key) {
                              refreshPublishers();
                              // Chosen as a pick in the list is: the book takes it.
                              c->cboPublisher->setBoundText(QString::number(key));
                              showGuidance();
                          });
}

void frmBookMaintenance::showGuidance()
{
    // Taken as present until the catalogue says otherwise. If the query fails or gives no row,
    // these stay true and the guide asks for nothing.
    bool publishers = true, authors = true, topics = true;
    try {
        Connection connection(CurrentCatalogue::instance().connectionString());
        connection.open();
        QSqlQuery found = connection.select(ScreenStatements::referenceRowsExist);
        if (found.next()) {
            // The statement's columns are read by position: publishers, authors, topics. A change
            // of their order there must be made here too.
            publishers = found.value(0).toBool();
            authors = found.value(1).toBool();
            topics = found.value(2).toBool();
        }
    } catch (const DbError&) {
        // Nothing said when the catalogue cannot be asked: the screen itself reports that.
    }
    // isVisibleTo() tells whether the guide would show if the screen did, so the comparison also
    // holds while the screen itself is still hidden.
    const bool wasShown = c->guide->isVisibleTo(this);
    c->guide->showFor(!publishers, !authors, !topics);
    // Laid out and drawn now: an empty catalogue's add prompt comes next, and the screen must
    // not move behind it.
    if (c->guide->isVisibleTo(this) != wasShown && isVisible()) {
        // Handles the waiting layout requests and nothing else, so no key press or click is let in
        // at this point. The repaint then draws the screen at once instead of on the next turn of
        // the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        repaint();
    }
}

void frmBookMaintenance::activate()
{
    // Said before an empty catalogue's add starts, so it stands behind the add prompt.
    showGuidance();
    RecordScreen::activate();
}

// Reads the screen again after the catalogue was changed elsewhere, for instance by an undo.
// During an add it does nothing, as reading again would disturb the unsaved row. A bookId of 0 or
// less names no particular book.
void frmBookMaintenance::catalogueChanged(qint64 bookId)
{
    if (isAdding())
        return;
    // The screen loaded hidden at the open reads its rows once it is shown, not at each undo.
    if (!isVisible()) {
        // A later change overwrites an earlier one here; that is enough, as the rows are read
        // again as a whole when the screen is shown.
        m_changedWhileHidden = bookId;
        return;
    }
    m_changedWhileHidden.reset();
    QList<qint64> books;
    // The changed book goes first, then the one on show. When they are the same the number appears
    // twice: a change to book 12 while it is shown gives {12, 12}.
    if (bookId > 0)
        books << bookId;
    if (const std::optional<qint64> shown = currentBookId())
        books << *shown;
    // The lists a book picks from first: an undo may have brought back a publisher or author.
    refreshPublishers();
    c->adoAuthorLkup->refresh();
    // The panels read the book again even when it stays the current one.
    c->pictures->setBook(std::nullopt);
    m_loanPanel->showBook(std::nullopt);
    readRowsAgain(books);
}

void frmBookMaintenance::showEvent(QShowEvent* event)
{
    RecordScreen::showEvent(event);
    // A copy of the waiting number, because catalogueChanged() resets the member. The widget
    // already counts as visible inside its show event, so this call is not put off a second time.
    if (const std::optional<qint64> book = m_changedWhileHidden)
        catalogueChanged(*book);
}

void frmBookMaintenance::printLabel()
{
    // An empty box (no saved current book) only shows the reports' message.
    if (ScreenHost* host = ScreenHost::instance())
        host->printBookLabel(c->txtBookID->text());
}
