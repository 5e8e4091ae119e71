#include "frmPrices.h"

#include "FigureBox.h"
#include "SharedCatalogue.h"
#include "catalogue/CollectionFigures.h"
#include "store/DbError.h"
#include "store/Money.h"
#include "window/BackupPrompt.h"
#include "window/BasRoutines.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Signs and the decimal point (and the regional decimal sign) pass; everything else is up to
// the digit filter.
int percentageKeyFilter(int keyAscii)
{
    const QString decimal = QLocale().decimalPoint();
    if (keyAscii == '.' || keyAscii == '-' || keyAscii == '+' ||
        (decimal.size() == 1 && keyAscii == decimal.at(0).unicode()))
        return keyAscii;
    return DigitKeyFilter(keyAscii);
}

} // namespace

frmPrices::frmPrices(QWidget* parent)
    : ChildWindow(QStringLiteral("frmPrices"), QStringLiteral("Price Maintenance"), parent)
{
    setFixedBorder(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    m_increase =
        addFigureBox(grid, this, QStringLiteral("txtIncrease"), QStringLiteral("Price Increase % (-/+)"));
    m_increase->setToolTip(
        QStringLiteral("Key % by which you want to increase whole catalogue value by in here"));
    installKeyFilter(m_increase, percentageKeyFilter);
    m_currValue =
        addFigureBox(grid, this, QStringLiteral("txtCurrValue"), QStringLiteral("Current Collection Value"));
    // The calculations take their starting figure from this box, so a typed change would falsify
    // them. Read-only stops the user but not setText.
    m_currValue->setReadOnly(true);
    m_testValue = addFigureBox(grid, this, QStringLiteral("txtTestValue"),
                               QStringLiteral("Value after Applying Increase"));
    m_testValue->setReadOnly(true);

    QPushButton* test = makeButton(this, QStringLiteral("cmdTest"), QStringLiteral("See result of Increase"),
                                   ButtonRole::CancelAdd,
                                   QStringLiteral("Click here to preview result of increase but NOT apply it "
                                                  "to the catalogue"));
    connect(test, &QPushButton::clicked, this, &frmPrices::preview);

    QPushButton* update = makeButton(this, QStringLiteral("cmdUpdate"), QStringLiteral("Apply Increase"),
                                     ButtonRole::DeleteConfirm,
                                     QStringLiteral("Click to actually apply the % increase to all books in "
                                                    "the catalogue"));
    connect(update, &QPushButton::clicked, this, &frmPrices::apply);

    // Help and Exit leave the percentage unchecked, so the window can always be left.
    QPushButton* help = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(help, helpContextId());

    QPushButton* exit =
        makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QGridLayout;
    buttons->addWidget(test, 0, 0);
    buttons->addWidget(update, 0, 1);
    buttons->addWidget(help, 1, 0);
    buttons->addWidget(exit, 1, 1);

    // Given the window as parent, this becomes the window's own layout, and addLayout then takes
    // over the two grids, which have no parent until here.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Each call links one pair, so it must begin with the widget the call before ended on; a new
    // box has to be linked in on both sides.
    setTabOrder(m_increase, m_currValue);
    setTabOrder(m_currValue, m_testValue);
    setTabOrder(m_testValue, test);
    setTabOrder(test, update);
    setTabOrder(update, help);
    setTabOrder(help, exit);
    setFocusProxy(m_increase);

    // Comes last because it writes into m_currValue, which must exist by then. A database error is
    // reported inside, so the window is still built.
    loadCurrentValue();
}

void frmPrices::catalogueChanged(qint64)
{
    loadCurrentValue();
}

void frmPrices::loadCurrentValue()
{
    try {
        m_currValue->setText(Money::toCurrency(CollectionFigures::totalValue(SharedCatalogue::connection())));
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, windowTitle());
    }
}

std::optional<double> frmPrices::checkedPercentage()
{
    // The optional keeps "refused" apart from zero: an accepted 0 is a value and passes the test
    // below.
    const std::optional<double> percentage = CollectionFigures::acceptedPercentage(m_increase->text());
    if (!percentage) {
        MsgBox::show(this, QStringLiteral("Please enter an increase % between -15 and +15 % or press 'Exit'"),
                     MsgBox::Ok, MsgBox::NoIcon, QStringLiteral("Maintain Collection value"));
        m_increase->setFocus();
    }
    return percentage;
}

// The value box holds currency text after loading and a preview, plain number text after
// an Apply without a preview; both read back.
double frmPrices::currentValue() const
{
    // Text that cannot be read as money counts as 0.0, so the callers have no failure to handle.
    return Money::parse(m_currValue->text()).value_or(0.0);
}

void frmPrices::preview()
{
    const std::optional<double> percentage = checkedPercentage();
    if (!percentage)
        return;
    const double current = currentValue();
    // With 200 in the box and -10 typed, this gives 200 + 200 * -10 / 100 = 180.
    m_testValue->setText(Money::toCurrency(current + current * *percentage / 100.0));
    m_increase->setFocus();
}

void frmPrices::apply()
{
    const std::optional<double> percentage = checkedPercentage();
    if (!percentage)
        return;
    double total = 0.0;
    try {
        // Every price changes at once: a copy of the catalogue comes first.
        if (!BackupPrompt::backUpFirst(this, SharedCatalogue::connection(), Backups::Reason::Revaluation,
                                       QStringLiteral("Maintain Collection value")))
            return;
        CollectionFigures::applyIncrease(SharedCatalogue::connection(), *percentage);
        // Read again: another window or program may have added or changed books since the
        // figure shown was read, and the figure computed from it would leave them out.
        total = CollectionFigures::totalValue(SharedCatalogue::connection());
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, windowTitle());
        return;
    }
    // Shown as the preview was (currency), or as a plain number when there was none.
    if (!m_testValue->text().isEmpty())
        m_currValue->setText(Money::toCurrency(total));
    else
        m_currValue->setText(Money::toPlainNumber(total));
    m_testValue->clear();
    m_increase->clear();
    m_increase->setFocus();
}
