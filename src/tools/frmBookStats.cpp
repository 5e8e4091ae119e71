/*
 * Builds a small window of captioned figures about the book collection and fills it while it is
 * being constructed. The constructor lets addFigure create the boxes and keeps the returned
 * pointers, then calls loadFigures, which reads the statistics over the shared catalogue
 * connection and writes them into those boxes. The boxes must therefore exist before loadFigures
 * runs. The figures are read once, so later changes to the catalogue do not show in an open
 * window.
 */
#include "frmBookStats.h"

#include "CollectionFigures.h"
#include "SharedCatalogue.h"
#include "app/ButtonColours.h"
#include "data/DbError.h"
#include "data/Money.h"
#include "platform/Help.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmBookStats::frmBookStats(QWidget* parent)
    : ChildWindow(QStringLiteral("frmBookStats"), QStringLiteral("Collection Statistics"), parent)
{
    setHelpContextId(helpContext);
    setFixedBorder(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    m_totalNoBooks = addFigure(grid, QStringLiteral("txtTotalNoBooks"), QStringLiteral("Number of Books"));
    m_totalValue = addFigure(grid, QStringLiteral("txtTotalValue"), QStringLiteral("Total Value"));
    m_averageCost = addFigure(grid, QStringLiteral("txtAverageCost"), QStringLiteral("Average Cost"));
    m_expensive = addFigure(grid, QStringLiteral("txtExpensive"), QStringLiteral("Most Expensive"));
    m_cheapest = addFigure(grid, QStringLiteral("txtCheapest"), QStringLiteral("Least Expensive"));
    m_oldest = addFigure(grid, QStringLiteral("txtOldest"), QStringLiteral("Oldest Book"));

    QPushButton* exit =
        makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    QPushButton* help = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(help, helpContext);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(exit);
    buttons->addStretch();
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    loadFigures();
}

QLineEdit* frmBookStats::addFigure(QGridLayout* grid, const QString& name, const QString& label)
{
    // The row count is the next free row, so figures stand in call order. Qt reports one row even
    // for an empty grid: the first figure gets row 1 and the sixth row 6.
    const int row = grid->rowCount();
    auto* caption = new QLabel(label, this);
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setMinimumWidth(140);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setBuddy(box);
    grid->addWidget(caption, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

void frmBookStats::loadFigures()
{
    try {
        // Finishes before the first box is written, so a DbError thrown here leaves the boxes
        // blank.
        const CollectionFigures::Statistics figures =
            CollectionFigures::readStatistics(SharedCatalogue::connection());
        m_totalNoBooks->setText(QString::number(figures.books));
        m_totalValue->setText(Money::toCurrency(figures.totalValue));
        m_averageCost->setText(Money::toCurrency(figures.averageCost));
        m_expensive->setText(Money::toCurrency(figures.expensive));
        m_cheapest->setText(Money::toCurrency(figures.cheapest));
        // Holds no value when there is no oldest year to show; the box then stays blank.
        if (figures.oldest)
            m_oldest->setText(QString::number(*figures.oldest));
    } catch (const DbError& error) {
        // Caught here because loadFigures runs inside the constructor: an exception leaving it
        // would end construction, and the caller would get no window.
        SharedCatalogue::reportError(this, error, windowTitle());
    }
}
