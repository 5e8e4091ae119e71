/*
 * Lets the user tick search criteria, turns the ticked ones into one statement and hands the books
 * found to the book screen. A criterion's inputs stay locked until its box is ticked, and
 * unticking empties them. Six criteria are fixed; the further ones are made from the catalogue's
 * book fields and rebuilt when those change. A search checks the criteria in turn and stops at the
 * first refusal, then counts the hits on a new connection, asks whether to show them, and fills
 * the hit list over that same connection. Counting must therefore succeed before the hits are
 * filled in.
 */
#include "frmSearch.h"

#include "HitList.h"
#include "catalogue/FieldValues.h"
#include "catalogue/Isbn.h"
#include "catalogue/ScreenStatements.h"
#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "prompts/Prompts.h"
#include "prompts/dlgAddPrompt.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DbError.h"
#include "window/BasRoutines.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString caption = QStringLiteral("Book Search");
const QString resultTitle = QStringLiteral("Search Result");
constexpr int promptYes = 6;

// Key filters let a typed character through by returning it; 0 discards it. Tab moves the
// focus and types nothing, so it is not the filter's to discard.
int lettersFilter(int keyAscii)
{
    return keyAscii == '\t' ? keyAscii : SearchStatement::lettersKeyFilter(keyAscii);
}

} // namespace

// The order is fixed: the layout places widgets that createControls has made, further criteria
// included, and openLookups fills the lookups made there.
frmSearch::frmSearch(QWidget* parent) : ChildWindow(QStringLiteral("frmSearch"), caption, parent)
{
    setFixedBorder(true);
    createControls();
    layOutControls();
    openLookups();
    CurrentCatalogue::instance().setFilterPending(false);
}

// Defined here, where Connection is complete, so that the unique_ptr holding it can delete it.
frmSearch::~frmSearch() = default;

// ---- building the window -------------------------------------------------------------------

QCheckBox* frmSearch::addCriterionBox(const QString& name, const QString& boxCaption, const QString& toolTip)
{
    auto* box = new QCheckBox(boxCaption, this);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    return box;
}

// The box starts read-only, to agree with a criterion that starts unticked; lockFields opens it.
// The filter sees typed keys only, so pasted text is checked again when the search is run.
QLineEdit* frmSearch::addTextBox(const QString& name, const QString& toolTip, bool digits)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    box->setReadOnly(true);
    installKeyFilter(box, digits ? KeyFilter(DigitKeyFilter) : KeyFilter(lettersFilter));
    return box;
}

// Starts locked like the text boxes. The list shows `listField`, while `boundColumn` names the
// column that identifies the chosen row.
DataCombo* frmSearch::addLookup(const QString& name, const QString& toolTip, DataControl* rows,
                                const QString& listField, const QString& boundColumn)
{
    auto* lookup = new DataCombo(this);
    lookup->setObjectName(name);
    lookup->setToolTip(toolTip);
    lookup->setRowSource(rows, listField, boundColumn);
    lookup->setLocked(true);
    return lookup;
}

void frmSearch::createControls()
{
    // The row sources come first because addLookup hands each one to its combo box.
    m_adoAuthorLkup =
        DataControl::forScreen(QStringLiteral("adoAuthorLkup"), ScreenStatements::authorLookup, this);
    m_adoTopicLkup =
        DataControl::forScreen(QStringLiteral("adoTopicLkup"), ScreenStatements::topicLookup, this);
    m_adoPublisherLkup =
        DataControl::forScreen(QStringLiteral("adoPublisherLkup"), ScreenStatements::publisherLookup, this);

    // A criterion fills in only the parts it has: the title a text, the next three a lookup and a
    // text, the last two a from and a to. The other pointers stay null, and lockFields and
    // clearFields test for that. The name is what the refusal messages call the criterion.
    m_title.name = QStringLiteral("Book Title");
    m_title.box = addCriterionBox(QStringLiteral("chkTitle"), QStringLiteral("By Book Title"),
                                  QStringLiteral("Check this box to enable searching by title"));
    m_title.text = addTextBox(QStringLiteral("txtTitle"),
                              QStringLiteral("Enter part of book title followed by an *"), false);

    m_author.name = QStringLiteral("Author");
    m_author.box = addCriterionBox(QStringLiteral("chkAuthor"), QStringLiteral("By Author"),
                                   QStringLiteral("Check this box to enable searching by author"));
    m_author.lookup =
        addLookup(QStringLiteral("dboAuthorLkup"), QStringLiteral("Select an author from the list or --->"),
                  m_adoAuthorLkup, QStringLiteral("AuthorSurname"), QStringLiteral("AuthorID"));
    m_author.text = addTextBox(QStringLiteral("txtAuthor"),
                               QStringLiteral("Enter surname or part of followed by an *"), false);

    m_topic.name = QStringLiteral("Topic");
    m_topic.box = addCriterionBox(QStringLiteral("chkTopic"), QStringLiteral("By Topic"),
                                  QStringLiteral("Check this box to enable searching by topic"));
    m_topic.lookup =
        addLookup(QStringLiteral("dboTopicLkup"), QStringLiteral("Select a topic from the list or --->"),
                  m_adoTopicLkup, QStringLiteral("TopicDescription"), QStringLiteral("TopicID"));
    m_topic.text = addTextBox(QStringLiteral("txtTopic"),
                              QStringLiteral("Enter topic description or part of followed by an *"), false);

    m_publisher.name = QStringLiteral("Publisher");
    m_publisher.box = addCriterionBox(QStringLiteral("chkPublisher"), QStringLiteral("By Publisher"),
                                      QStringLiteral("Check this box to enable searching by publisher"));
    m_publisher.lookup = addLookup(
        QStringLiteral("dboPublisherLkup"), QStringLiteral("Select a publisher from the list or --->"),
        m_adoPublisherLkup, QStringLiteral("PublisherName"), QStringLiteral("PublisherID"));
    m_publisher.text = addTextBox(QStringLiteral("txtPublisher"),
                                  QStringLiteral("Enter publisaher name or part of followed by an *"), false);

    m_price.name = QStringLiteral("Price");
    m_price.box = addCriterionBox(QStringLiteral("chkPrice"), QStringLiteral("By Price"),
                                  QStringLiteral("Check this box to enable searching by price"));
    m_price.from =
        addTextBox(QStringLiteral("txtPriceFrom"), QStringLiteral("ENter price range low limit"), true);
    m_price.to =
        addTextBox(QStringLiteral("txtPriceTo"), QStringLiteral("Enter price range upper limit"), true);

    m_date.name = QStringLiteral("Publication Date");
    m_date.box = addCriterionBox(QStringLiteral("chkDate"), QStringLiteral("Publication Date"),
                                 QStringLiteral("Check this box to enable searching by date of publication"));
    m_date.from =
        addTextBox(QStringLiteral("txtDateFrom"),
                   QStringLiteral("Enter publication range start date - in YYYY format eg 1940"), true);
    m_date.to = addTextBox(QStringLiteral("txtDateTo"),
                           QStringLiteral("Enter publication range end date - in YYYY format eg 1945"), true);

    // The handlers keep pointers to these criteria, which is sound because they are members and
    // live as long as the window.
    for (const Criterion* criterion : {&m_title, &m_author, &m_topic, &m_publisher, &m_price, &m_date})
        connect(criterion->box, &QCheckBox::clicked, this,
                [this, criterion] { criterionClicked(*criterion); });
    createFieldCriteria();

    m_cmdSearch =
        makeButton(this, QStringLiteral("cmdSearch"), QStringLiteral("&Search"), ButtonRole::DeleteConfirm);
    m_cmdReset =
        makeButton(this, QStringLiteral("cmdReset"), QStringLiteral("&Reset"), ButtonRole::CancelAdd);
    m_cmdExit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    m_cmdHelp = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(m_cmdHelp, helpContextId());

    connect(m_cmdSearch, &QPushButton::clicked, this, &frmSearch::searchClicked);
    connect(m_cmdReset, &QPushButton::clicked, this, &frmSearch::resetClicked);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmSearch::close);
    // Without a host there is nobody to announce changed fields, and the further criteria stay as
    // they were made.
    if (ScreenHost* host = ScreenHost::instance())
        connect(&host->events(), &ScreenEvents::bookFieldsChanged, this, &frmSearch::followBookFields);
}

// The book fields the search compares, each a box and a text box: the box unlocks its text.
void frmSearch::createFieldCriteria()
{
    // Starts from the built-in fields and replaces them only when the whole read succeeds, so a
    // failure on opening or reading still leaves usable criteria.
    BookFields::Table fields = BookFields::builtIn();
    try {
        Connection catalogue(CurrentCatalogue::instance().connectionString());
        catalogue.open();
        fields = BookFields::ofCatalogue(catalogue);
    } catch (const DbError&) {
        // The built-in fields' criteria stay: the catalogue's own could not be read.
    }
    for (const BookFields::Field& field : std::as_const(fields)) {
        // Fields that are not searchable get no criterion.
        if (field.search == BookFields::Search::None)
            continue;
        FieldCriterion criterion{field};
        criterion.box = addCriterionBox(QStringLiteral("chk") + BookFields::stemOf(field),
                                        QStringLiteral("By ") + field.caption,
                                        QStringLiteral("Check this box to search by %1").arg(field.caption));
        makeFieldInputs(criterion);
        // The inputs were made open; locking them here matches the unticked box.
        criterion.lock(true);
        m_fields.push_back(criterion);
    }
    for (const FieldCriterion& criterion : m_fields) {
        // The handler holds its own copy of the criterion, whose pointers lead to the same
        // widgets. A pointer into m_fields would not survive the list being cleared and built
        // again in followBookFields.
        connect(criterion.box, &QCheckBox::clicked, this, [criterion] {
            criterion.lock(!criterion.box->isChecked());
            if (!criterion.box->isChecked())
                criterion.clear();
        });
    }
}

// The boxes a field's criterion unlocks, as its comparison needs them: one text, a range's
// From and To (numbers and amounts through the key filters of the book screen), or Yes/No.
void frmSearch::makeFieldInputs(FieldCriterion& criterion)
{
    // Which pointers are set here tells the rest of the code what kind of criterion it is:
    // `answer` alone for Yes/No, `text` and `to` for a range, `text` alone for the others.
    // layOutFieldCriteria and fieldCriterion choose by these pointers, so a new kind of input has
    // to keep them distinct or be added there too.
    const BookFields::Field& field = criterion.field;
    const QString stem = BookFields::stemOf(field);
    const QString named = field.caption.toLower();
    const auto textBox = [this](const QString& name, const QString& toolTip) {
        auto* text = new QLineEdit(this);
        text->setObjectName(name);
        text->setToolTip(toolTip);
        return text;
    };
    switch (field.search) {
    case BookFields::Search::YesNo:
        criterion.answer = new QComboBox(this);
        criterion.answer->setObjectName(QStringLiteral("cbo") + stem);
        // Yes must stay first: fieldCriterion reads index 0 as yes, and clear() returns to index
        // 0.
        criterion.answer->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
        criterion.answer->setToolTip(QStringLiteral("Choose whether the books found are %1").arg(named));
        return;
    case BookFields::Search::Range: {
        const QString format =
            field.kind == BookFields::Kind::Date ? QStringLiteral(", as 2024-03-31") : QString();
        criterion.text = textBox(
            QStringLiteral("txt") + stem + QStringLiteral("From"),
            QStringLiteral("Enter the lowest %1 to find%2; empty for no lower limit").arg(named, format));
        criterion.to = textBox(
            QStringLiteral("txt") + stem + QStringLiteral("To"),
            QStringLiteral("Enter the highest %1 to find%2; empty for no upper limit").arg(named, format));
        // Amounts and numbers each get their own key filter. Date bounds get none, since a date
        // such as 2024-03-31 is typed with hyphens; it is checked when the search is run.
        for (QLineEdit* bound : {criterion.text, criterion.to}) {
            if (field.kind == BookFields::Kind::Money)
                installKeyFilter(bound, priceKeyFilter);
            else if (field.kind != BookFields::Kind::Date)
                installKeyFilter(bound, DigitKeyFilter);
        }
        return;
    }
    case BookFields::Search::Isbn:
        criterion.text = textBox(QStringLiteral("txt") + stem,
                                 QStringLiteral("Enter the ISBN-10 or ISBN-13, with or without hyphens"));
        return;
    default:
        criterion.text =
            textBox(QStringLiteral("txt") + stem,
                    QStringLiteral("Enter the %1 or part of it; * stands for any letters").arg(named));
        if (!field.choices.isEmpty()) {
            // The completer belongs to the text box and is deleted with it. It only suggests: text
            // outside the choices can still be typed.
            auto* completer = new QCompleter(field.choices, criterion.text);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            criterion.text->setCompleter(completer);
        }
        return;
    }
}

QList<QWidget*> frmSearch::FieldCriterion::inputs() const
{
    QList<QWidget*> widgets;
    // The list type is spelled out because a line edit and a combo box pointer have no common type
    // to deduce. The order is also the tab order within the criterion.
    for (QWidget* input : std::initializer_list<QWidget*>{text, to, answer}) {
        if (input)
            widgets << input;
    }
    return widgets;
}

void frmSearch::FieldCriterion::clear() const
{
    for (QLineEdit* box : {text, to}) {
        if (box)
            box->clear();
    }
    // A Yes/No box has no empty state, so clearing it means going back to Yes.
    if (answer)
        answer->setCurrentIndex(0);
}

void frmSearch::FieldCriterion::lock(bool locked) const
{
    for (QLineEdit* box : {text, to}) {
        if (box)
            box->setReadOnly(locked);
    }
    // A combo box has no read-only mode like a line edit's, so it is disabled instead.
    if (answer)
        answer->setEnabled(!locked);
}

void frmSearch::followBookFields()
{
    // The boxes and inputs are deleted before the frame. They are its descendants once laid out,
    // so deleting the frame first would leave the pointers in m_fields dangling. Deleting a box
    // also ends its connection, and with it the handler's copy of the pointers.
    for (const FieldCriterion& criterion : m_fields) {
        delete criterion.box;
        qDeleteAll(criterion.inputs());
    }
    m_fields.clear();
    delete m_furtherCriteria;
    createFieldCriteria();
    if (!m_fields.empty()) {
        m_furtherCriteria = layOutFieldCriteria();
        // m_criteriaEnd marks the place: inserting at its index puts the new frame below the six
        // criteria and above the buttons.
        m_window->insertWidget(m_window->indexOf(m_criteriaEnd), m_furtherCriteria);
        // After the six criteria and before the buttons in the tab order.
        QWidget* before = m_date.to;
        // New widgets join the end of the focus chain, behind the buttons. The chain is therefore
        // tied again from the publication date's To box through each tick box and its inputs, and
        // on to Search.
        for (const FieldCriterion& criterion : m_fields) {
            QWidget::setTabOrder(before, criterion.box);
            before = criterion.box;
            for (QWidget* input : criterion.inputs()) {
                QWidget::setTabOrder(before, input);
                before = input;
            }
        }
        QWidget::setTabOrder(before, m_cmdSearch);
    }
}

QWidget* frmSearch::layOutFieldCriteria()
{
    // Needs at least one field criterion, because the row height below is divided by their number;
    // both callers check this first.
    auto* frame = new QGroupBox(QStringLiteral("Further Criteria:"), this);
    frame->setObjectName(QStringLiteral("fraFurtherCriteria"));
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    for (int i = 0; i < int(m_fields.size()); ++i) {
        const FieldCriterion& criterion = m_fields[size_t(i)];
        grid->addWidget(criterion.box, i, 0);
        // A criterion with a `to` is a range and gets two labelled boxes in one cell; otherwise it
        // has either an answer or a single text.
        if (criterion.to) {
            auto* range = new QHBoxLayout;
            range->setSpacing(8);
            range->addWidget(new QLabel(QStringLiteral("From"), rows));
            range->addWidget(criterion.text);
            range->addWidget(new QLabel(QStringLiteral("To"), rows));
            range->addWidget(criterion.to);
            range->addStretch();
            for (QLineEdit* bound : {criterion.text, criterion.to})
                bound->setMaximumWidth(110);
            grid->addLayout(range, i, 1);
        } else if (criterion.answer) {
            grid->addWidget(criterion.answer, i, 1, Qt::AlignLeft);
        } else {
            grid->addWidget(criterion.text, i, 1);
        }
    }
    grid->setColumnStretch(1, 1);

    // The window keeps its size; with many fields of the collector's own the criteria scroll,
    // so that the buttons stay on a 768-pixel screen. Tab scrolls to the criterion it reaches.
    constexpr int rowsShown = 6;
    auto* scroll = new QScrollArea(frame);
    scroll->setObjectName(QStringLiteral("scrFurtherCriteria"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of `rows`, which was made without a parent. The grid is
    // complete by now, so its size hint below counts every criterion.
    scroll->setWidget(rows);
    // The average height of a row, spacing included. With ten criteria and a hint of 300 pixels a
    // row is 30, and the area is held to 6 * 30 = 180 and scrolls; with four and a hint of 120 it
    // is 120 high and needs no scrolling.
    const int rowHeight = rows->sizeHint().height() / int(m_fields.size());
    scroll->setFixedHeight(std::min(rows->sizeHint().height(), rowsShown * rowHeight));
    // Room for the vertical scroll bar is added, since the horizontal one is off and anything cut
    // off on the right could not be reached.
    scroll->setMinimumWidth(rows->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(scroll);
    return frame;
}

void frmSearch::layOutControls()
{
    auto* heading = new QLabel(caption, this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    heading->setFont(QFont(QStringLiteral("Times New Roman"), 16));
    heading->setAlignment(Qt::AlignCenter);

    // The frame is drawn behind the column of check boxes, so that each box stands level
    // with the fields of its criterion on the right.
    auto* frame = new QGroupBox(QStringLiteral("Search Criteria:"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    // The check boxes were made earlier, so a new sibling would lie on top of them and take their
    // clicks.
    frame->lower();

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // The frame spans rows 0 to 7 and columns 0 to 2. The check boxes stand in column 1, rows 1 to
    // 6. Row 0 leaves room for the frame's title and row 7 for its lower edge, columns 0 and 2 are
    // its side margins, and column 3 is the gap before the fields, which begin at column 4.
    grid->addWidget(frame, 0, 0, 8, 3);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(2, 10);
    grid->setRowMinimumHeight(0, fontMetrics().height() + 6);
    grid->setRowMinimumHeight(7, 4);
    grid->setColumnMinimumWidth(3, 16);

    const auto label = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    const auto captioned = [this](const QString& text, QLineEdit* box) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(new QLabel(text, this));
        column->addWidget(box);
        return column;
    };

    // The order here sets the rows: title 1, author 2, topic 3, publisher 4, price 5, date 6. The
    // loops below add 2 and 5 to their index to meet the same rows.
    const Criterion* criteria[] = {&m_title, &m_author, &m_topic, &m_publisher, &m_price, &m_date};
    // Rows with a caption above their text box keep their box level with the fields.
    for (int i = 0; i < 6; ++i)
        grid->addWidget(criteria[i]->box, i + 1, 1, criteria[i]->lookup ? Qt::AlignBottom : Qt::Alignment());

    grid->addWidget(label(QStringLiteral("Book Title")), 1, 4);
    grid->addWidget(m_title.text, 1, 5, 1, 4);

    const QString rowLabels[] = {QStringLiteral("Author"), QStringLiteral("Topic"),
                                 QStringLiteral("Publisher")};
    const QString boxCaptions[] = {QStringLiteral("Surname:"), QStringLiteral("Description:"),
                                   QStringLiteral("Name:")};
    const Criterion* lookups[] = {&m_author, &m_topic, &m_publisher};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(label(rowLabels[i]), i + 2, 4, Qt::AlignBottom | Qt::AlignRight);
        // The lookup and its label sit at the bottom of the cell, level with the text box and not
        // with the caption above it.
        grid->addWidget(lookups[i]->lookup, i + 2, 5, 1, 2, Qt::AlignBottom);
        grid->addLayout(captioned(boxCaptions[i], lookups[i]->text), i + 2, 7, 1, 2);
        lookups[i]->lookup->setMinimumWidth(220);
    }

    const Criterion* ranges[] = {&m_price, &m_date};
    for (int i = 0; i < 2; ++i) {
        // Price has index 0 and goes to row 5, the publication date index 1 and row 6.
        grid->addWidget(label(QStringLiteral("From")), i + 5, 4);
        grid->addWidget(ranges[i]->from, i + 5, 5);
        grid->addWidget(label(QStringLiteral("To")), i + 5, 6);
        grid->addWidget(ranges[i]->to, i + 5, 7);
        ranges[i]->from->setMaximumWidth(90);
        ranges[i]->to->setMaximumWidth(90);
    }
    m_title.text->setMinimumWidth(420);
    for (const Criterion* criterion : lookups)
        criterion->text->setMinimumWidth(160);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_cmdSearch, m_cmdReset, m_cmdExit, m_cmdHelp}) {
        button->setMinimumWidth(90);
        buttons->addWidget(button);
    }

    auto* window = new QVBoxLayout(this);
    window->addWidget(heading);
    window->addSpacing(6);
    window->addLayout(grid);
    // With no field criteria there is no frame at all, rather than an empty one.
    if (!m_fields.empty()) {
        m_furtherCriteria = layOutFieldCriteria();
        window->addWidget(m_furtherCriteria);
    }
    // Besides giving 12 pixels of space, this widget is the fixed point that followBookFields
    // looks up when it puts in a new frame, so it is made even when there are no further criteria.
    m_criteriaEnd = new QWidget(this);
    m_criteriaEnd->setFixedHeight(12);
    window->addWidget(m_criteriaEnd);
    m_window = window;
    window->addLayout(buttons);
    // The layout holds the window at its size hint, so it grows or shrinks by itself when the
    // further criteria are replaced.
    window->setSizeConstraint(QLayout::SetFixedSize);
}

void frmSearch::openLookups()
{
    const QString connectionString = CurrentCatalogue::instance().connectionString();
    for (DataControl* lookup : {m_adoAuthorLkup, m_adoPublisherLkup, m_adoTopicLkup}) {
        // Each row source needs its connection string before it can read.
        lookup->setConnectionString(connectionString);
        lookup->refresh();
    }
    for (const Criterion* criterion : {&m_author, &m_topic, &m_publisher}) {
        criterion->lookup->reFill();
        // An empty bound value leaves the lookup with nothing chosen after it is filled.
        criterion->lookup->setBoundText({});
    }
}

void frmSearch::catalogueChanged(qint64)
{
    for (DataControl* lookup : {m_adoAuthorLkup, m_adoPublisherLkup, m_adoTopicLkup})
        lookup->refresh();
    for (const Criterion* criterion : {&m_author, &m_topic, &m_publisher}) {
        // The text is taken before the list is filled again and put back afterwards, so a choice
        // made for the coming search outlasts the change.
        const QString typed = criterion->lookup->text();
        criterion->lookup->reFill();
        criterion->lookup->setText(typed);
    }
}

// ---- criteria -------------------------------------------------------------------------------

void frmSearch::lockFields(const Criterion& criterion, bool locked)
{
    // The pointers are tested because a criterion has only some of these parts: the title has no
    // lookup, and price and date have only the two bounds.
    if (criterion.lookup)
        criterion.lookup->setLocked(locked);
    for (QLineEdit* box : {criterion.text, criterion.from, criterion.to}) {
        if (box)
            box->setReadOnly(locked);
    }
}

void frmSearch::clearFields(const Criterion& criterion)
{
    if (criterion.text)
        criterion.text->clear();
    if (criterion.lookup)
        criterion.lookup->setBoundText({});
    // "To" before "From", as the range is always cleared.
    if (criterion.to)
        criterion.to->clear();
    if (criterion.from)
        criterion.from->clear();
}

void frmSearch::criterionClicked(const Criterion& criterion)
{
    // Runs after the box has changed, so isChecked() is the new state. Clearing after locking
    // works because read-only stops the user's typing, not calls from the code.
    const bool ticked = criterion.box->isChecked();
    lockFields(criterion, !ticked);
    if (!ticked)
        clearFields(criterion);
}

void frmSearch::resetClicked()
{
    for (const Criterion* criterion : {&m_topic, &m_author, &m_publisher, &m_title, &m_price, &m_date}) {
        // setChecked does not emit clicked, so criterionClicked does not run here; the fields have
        // to be cleared and locked by hand.
        criterion->box->setChecked(false);
        clearFields(*criterion);
        lockFields(*criterion, true);
    }
    for (const FieldCriterion& criterion : m_fields) {
        criterion.box->setChecked(false);
        // The same holds for the field criteria: their handlers answer to clicks alone.
        criterion.clear();
        criterion.lock(true);
    }
}

// The ticked field criteria; none after telling the user what is wrong with one.
std::optional<QList<SearchStatement::FieldCriterion>> frmSearch::fieldCriteria()
{
    // An empty list is a valid result and means that no further criterion is ticked; only nullopt
    // stops the search.
    QList<SearchStatement::FieldCriterion> criteria;
    for (const FieldCriterion& criterion : m_fields) {
        if (!criterion.box->isChecked())
            continue;
        const std::optional<SearchStatement::FieldCriterion> ticked = fieldCriterion(criterion);
        if (!ticked)
            return std::nullopt;
        criteria.append(*ticked);
    }
    return criteria;
}

std::optional<SearchStatement::FieldCriterion> frmSearch::fieldCriterion(const FieldCriterion& criterion)
{
    const BookFields::Field& field = criterion.field;
    SearchStatement::FieldCriterion result;
    result.column = field.column;
    result.compare = field.search;
    // A Yes/No criterion always has an answer, so there is nothing to check or refuse.
    if (criterion.answer) {
        result.yes = criterion.answer->currentIndex() == 0;
        return result;
    }
    // Shows the problem, then puts the focus in the box to correct once the message is closed. Its
    // nullopt becomes this method's own empty result.
    const auto refused = [this](const QString& problem, QLineEdit* box) {
        refuse(problem + QStringLiteral("\nPlease correct it and search again."));
        box->setFocus();
        return std::nullopt;
    };
    const QString typed = criterion.text->text().trimmed();
    const QString typedTo = criterion.to ? criterion.to->text().trimmed() : QString();
    // A ticked criterion must say something, but for a range one bound is enough.
    if (typed.isEmpty() && typedTo.isEmpty())
        return refused(QStringLiteral("Please type the %1 to search for.").arg(field.caption),
                       criterion.text);
    // A single text is passed on as typed, apart from the trimmed ends. Only an ISBN is checked
    // here.
    if (!criterion.to) {
        if (field.search == BookFields::Search::Isbn) {
            if (const QString problem = Isbn::problem(typed); !problem.isEmpty())
                return refused(problem, criterion.text);
        }
        result.typed = typed;
        return result;
    }
    // A range: each bound typed is converted as the book screen converts the field's values.
    const std::pair<QLineEdit*, QVariant*> bounds[] = {{criterion.text, &result.from},
                                                       {criterion.to, &result.to}};
    // An empty bound is skipped and leaves its value unset, which means no limit on that side.
    // With From empty and To holding 50, `from` stays unset and `to` gets the stored form of 50.
    // The first bound with a problem ends the check, so From is reported before To.
    for (const auto& [box, bound] : bounds) {
        const QString text = box->text().trimmed();
        if (text.isEmpty())
            continue;
        if (const QString problem = FieldValues::problem(field.kind, text); !problem.isEmpty())
            return refused(problem, box);
        *bound = FieldValues::stored(field.kind, text).value_or(QVariant());
    }
    return result;
}

void frmSearch::refuse(const QString& message)
{
    MsgBox::show(this, message, MsgBox::Ok, MsgBox::Exclamation, caption);
}

// A typed fragment passed the letters filter key by key; pasted text did not, so it is
// checked here as a whole before it can reach the statement.
std::optional<SearchStatement::TextCriterion> frmSearch::textCriterion(const Criterion& criterion)
{
    SearchStatement::TextCriterion result;
    result.ticked = criterion.box->isChecked();
    // An unticked criterion is returned as a valid result; nullopt is kept for text that was
    // refused.
    if (!result.ticked)
        return result;
    result.fragment = criterion.text->text();
    if (!SearchStatement::passesLettersFilter(result.fragment)) {
        refuse(QStringLiteral("The %1 search text may hold only the letters A to Z and the wildcard *.\n"
                              "Please correct it and search again.")
                   .arg(criterion.name));
        criterion.text->setFocus();
        return std::nullopt;
    }
    // The lookup's text goes along with the fragment, and building the statement settles how the
    // two are used. The title has no lookup.
    if (criterion.lookup)
        result.lookupText = criterion.lookup->text();
    return result;
}

std::optional<SearchStatement::Range> frmSearch::range(const Criterion& criterion)
{
    SearchStatement::Range result;
    result.ticked = criterion.box->isChecked();
    if (!result.ticked)
        return result;
    // Both bounds are required here, unlike the field criteria, where either may be left empty.
    const std::optional<qint64> from = SearchStatement::wholeNumber(criterion.from->text());
    const std::optional<qint64> to = SearchStatement::wholeNumber(criterion.to->text());
    if (!from || !to) {
        refuse(QStringLiteral("The %1 search needs a whole number of at most 15 digits in both its From and "
                              "To boxes.\n"
                              "Please correct it and search again.")
                   .arg(criterion.name));
        (from ? criterion.to : criterion.from)->setFocus();
        return std::nullopt;
    }
    result.from = *from;
    result.to = *to;
    return result;
}

std::optional<QString> frmSearch::searchStatement()
{
    SearchStatement::Criteria criteria;
    // Each check may show a message, so the first refusal ends the search and the user sees one
    // message at a time. The six fixed criteria are checked before the further ones, and the
    // statement is built only when all have passed.
    const auto title = textCriterion(m_title);
    if (!title)
        return std::nullopt;
    const auto author = textCriterion(m_author);
    if (!author)
        return std::nullopt;
    const auto topic = textCriterion(m_topic);
    if (!topic)
        return std::nullopt;
    const auto publisher = textCriterion(m_publisher);
    if (!publisher)
        return std::nullopt;
    const auto price = range(m_price);
    if (!price)
        return std::nullopt;
    const auto date = range(m_date);
    if (!date)
        return std::nullopt;
    criteria.title = *title;
    criteria.author = *author;
    criteria.topic = *topic;
    criteria.publisher = *publisher;
    criteria.price = *price;
    criteria.date = *date;
    const auto fields = fieldCriteria();
    if (!fields)
        return std::nullopt;
    criteria.fields = *fields;
    return SearchStatement::build(criteria);
}

// ---- the search -----------------------------------------------------------------------------

void frmSearch::searchClicked()
{
    // No statement means that a criterion was refused and the user has already been told.
    const std::optional<QString> statement = searchStatement();
    if (!statement)
        return;
    // When nothing is found the criteria stay as they are, ready to be changed.
    if (!countHits(*statement))
        return;
    // Declining the results empties and locks all the criteria for a new search.
    if (!askToShowResults()) {
        resetClicked();
        return;
    }
    showHits(*statement);
}

// Counts the statement's rows on a new connection, stepping through them once; false when
// nothing was found or it failed.
bool frmSearch::countHits(const QString& statement)
{
    // Replaces a connection left by an earlier search. It is kept in the member because showHits
    // reads with it after the prompt is answered.
    m_connection = std::make_unique<Connection>(CurrentCatalogue::instance().connectionString());
    int count = 0;
    try {
        m_connection->open();
        count = HitList::count(*m_connection, statement);
    } catch (const DbError& e) {
        refuse(e.description);
        return false;
    }
    if (count == 0) {
        MsgBox::show(this, QStringLiteral("No Books found matching the specified search criteria"),
                     MsgBox::Ok, MsgBox::NoIcon, resultTitle);
        return false;
    }
    // Set only when books were found; a failed or empty search leaves the earlier number.
    m_hitCount = count;
    return true;
}

// The result prompt, or straight on when the user switched it off. The prompt writes the
// answer into PromptAnswer; closed by its close box it leaves the last answer in force.
bool frmSearch::askToShowResults()
{
    if (PromptWanted(objectName(), QStringLiteral("Add"))) {
        dlgAddPrompt prompt(this);
        prompt.setCallerName(objectName());
        prompt.exec();
    } else {
        // The answer is set to yes outright, so that an earlier No cannot hold back the results
        // once the prompt is switched off.
        m_promptAnswer = promptYes;
    }
    return m_promptAnswer == promptYes;
}

void frmSearch::showHits(const QString& statement)
{
    try {
        // Runs the statement that was counted, on the connection countHits opened, so it may only
        // be called after countHits returned true.
        HitList::fill(*m_connection, statement);
    } catch (const DbError& e) {
        refuse(e.description);
        return;
    }
    // The hit list is filled, so the connection is closed before the book screen comes up.
    m_connection.reset();
    HitList::showInBookScreen();
}
