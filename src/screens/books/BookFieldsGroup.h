#pragma once

#include "store/BookFields.h"

#include <QGroupBox>

#include <vector>

class DataControl;
class QFormLayout;
class QVBoxLayout;

namespace RecordKit {
class ValidationGuard;
}

// The book screen's group after its original controls: one control for each field a later
// catalogue version (or the collector) added, made from the fields' descriptions and bound to
// the book's data control, and below them the panels other parts of the screen add (pictures,
// loans). The controls are named after their columns: txtISBN, txtSeries, chkSigned, ...
class BookFieldsGroup final : public QGroupBox
{
    Q_OBJECT
public:
    explicit BookFieldsGroup(QWidget* parent);

    // Makes the controls of `fields` (those since the first version), replacing any made before.
    void setFields(const BookFields::Table& fields);
    // Binds the controls to the book's columns; values that do not convert are refused on
    // leaving the box through `guard`.
    void bind(DataControl* books, RecordKit::ValidationGuard& guard);

    // Where another part of the screen places its panel: under the fields, in the group's
    // tab order after them.
    void addPanel(QWidget* panel);
    // Where a part of the screen places a few controls that belong to one field (the ISBN's
    // look-up): on the line under the field's control, in the tab order after the fields.
    void addUnder(const QString& column, QWidget* controls);

    // The controls in their order.
    const std::vector<QWidget*>& controls() const { return m_controls; }
    // What Tab reaches in the group: the controls in their order, then each panel's own.
    QList<QWidget*> tabOrder() const;
    QWidget* control(const QString& column) const;

    // "txtISBN" for BookISBN: the kind's prefix and the column without "Book".
    static QString controlName(const BookFields::Field& field);

private:
    QWidget* createControl(const BookFields::Field& field);
    void placeUnder(const QString& column, QWidget* controls);
    void offerKnownValues(QWidget* box, const QString& column, DataControl* books);
    // What Tab would reach from `box`, focused.
    static void focusAfter(QWidget* box);
    // Shows an ISBN with a wrong check digit or length, or what is no date, and keeps the
    // focus there.
    bool accepted(QWidget* box, BookFields::Kind kind);

    BookFields::Table m_fields;
    std::vector<QWidget*> m_controls;
    QFormLayout* m_form = nullptr;
    std::vector<std::pair<QString, QWidget*>> m_under; // column, its controls (owned by the group)
    QVBoxLayout* m_panels = nullptr;
};
