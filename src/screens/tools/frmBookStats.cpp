/*
 * Shows the collection's statistics and the size of its change history in a fixed window of figure
 * boxes. The constructor builds the boxes and then fills them through loadFigures, which
 * catalogueChanged calls again to refresh them. Both reads go through the shared catalogue
 * connection, and a database error is reported under the window's title.
 */
#include "frmBookStats.h"

#include "FigureBox.h"
#include "SharedCatalogue.h"
#include "catalogue/CollectionFigures.h"
#include "history/History.h"
#include "store/DbError.h"
#include "store/Money.h"
#include "window/ButtonColours.h"
#include "window/Help.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmBookStats::frmBookStats(QWidget* parent)
    : ChildWindow(QStringLiteral("frmBookStats"), QStringLiteral("Collection Statistics"), parent)
{
    setFixedBorder(true);

    // The grid has no parent yet; the window's layout takes ownership when it is added below.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    // Each call takes the next grid row, so the order of these calls is the order on screen.
    m_totalNoBooks =
        addFigureBox(grid, this, QStringLiteral("txtTotalNoBooks"), QStringLiteral("Number of Books"));
    m_totalValue = addFigureBox(grid, this, QStringLiteral("txtTotalValue"), QStringLiteral("Total Value"));
    m_averageCost =
        addFigureBox(grid, this, QStringLiteral("txtAverageCost"), QStringLiteral("Average Cost"));
    m_expensive = addFigureBox(grid, this, QStringLiteral("txtExpensive"), QStringLiteral("Most Expensive"));
    m_cheapest = addFigureBox(grid, this, QStringLiteral("txtCheapest"), QStringLiteral("Least Expensive"));
    m_oldest = addFigureBox(grid, this, QStringLiteral("txtOldest"), QStringLiteral("Oldest Book"));
    // How much of the catalogue its history of changes takes.
    m_history = addFigureBox(grid, this, QStringLiteral("txtHistorySize"), QStringLiteral("History Kept"));

    QPushButton* exit =
        makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    QPushButton* help = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(help, helpContextId());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(exit);
    buttons->addStretch();
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Must come last, since loadFigures writes to boxes that have to exist by then.
    loadFigures();
}

// The book number is ignored because the figures cover the whole collection.
void frmBookStats::catalogueChanged(qint64)
{
    loadFigures();
}

void frmBookStats::loadFigures()
{
    try {
        // Everything is read before the first box is written, so a failure here leaves the boxes
        // as they were.
        const CollectionFigures::Statistics figures =
            CollectionFigures::readStatistics(SharedCatalogue::connection());
        m_totalNoBooks->setText(QString::number(figures.books));
        m_totalValue->setText(Money::toCurrency(figures.totalValue));
        m_averageCost->setText(Money::toCurrency(figures.averageCost));
        m_expensive->setText(Money::toCurrency(figures.expensive));
        m_cheapest->setText(Money::toCurrency(figures.cheapest));
        // The oldest figure is optional and may be dereferenced only when it holds a value.
        if (figures.oldest)
            m_oldest->setText(QString::number(*figures.oldest));
        const History::Size history = History::sizeOf(SharedCatalogue::connection());
        m_history->setText(History::sizeText(history));
        m_history->setToolTip(History::sizeTip(history));
    } catch (const DbError& error) {
        // Also reached when there is no shared connection, as connection() throws DbError; during
        // construction the window is still created.
        SharedCatalogue::reportError(this, error, windowTitle());
    }
}
