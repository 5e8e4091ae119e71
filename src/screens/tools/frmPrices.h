#pragma once

#include "window/ChildWindow.h"

#include <optional>

class QLineEdit;
class QPushButton;

// Price Maintenance: raises or lowers every book's purchase price by one percentage between
// -15 and +15, with a preview of the collection's value before anything is changed.
class frmPrices final : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmPrices(QWidget* parent = nullptr);

protected:
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;

private:
    void loadCurrentValue();
    // The typed percentage when it is a number from -15 to +15; otherwise says so and keeps
    // the focus in the percentage box.
    std::optional<double> checkedPercentage();
    double currentValue() const;
    void preview();
    void apply();

    QLineEdit* m_increase = nullptr;
    QLineEdit* m_currValue = nullptr;
    QLineEdit* m_testValue = nullptr;
};
