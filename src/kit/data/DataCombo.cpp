/*
 * Shows a drop-down list filled from one recordset and ties its choice to a field of another. A
 * move or change in the bound record is turned into a row by matching the bound column, while a
 * user's pick travels the other way, from row to bound column to field. The flag m_showing marks
 * both directions so that neither sets off the other. Text searches run over the rows themselves
 * with a cache of text lengths, and the drop-down's list view is made on first use.
 */
#include "DataCombo.h"

#include "DataControl.h"
#include "RecordsetModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtMath>

#include <algorithm>

DataCombo::DataCombo(QWidget* parent) : QComboBox(parent), m_model(new RecordsetModel(this))
{
    // Large lists: never measured row by row for the width (see sizeHint), their rows uniform
    // in the popup.
    setMinimumContentsLength(20);
    setMaxVisibleItems(20);
    setModel(m_model);
    // Qt emits activated for a user's choice and not for setCurrentIndex(), so showing a record's
    // value does not write it back.
    connect(this, &QComboBox::activated, this, &DataCombo::userPicked);
}

QSize DataCombo::sizeHint() const
{
    // Computed here rather than by setting Qt's size policy for it, which would make the
    // drop-down's popup at once.
    const QFontMetrics metrics = fontMetrics();
    const QSize icon = iconSize();
    QSize contents(minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4,
                   std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
    // The taller of text and icon decides: a font 12.3 high gives 13, raised to 14, plus 2 is 16;
    // an icon 16 high then lifts it to 18.
    contents.setHeight(std::max(contents.height(), icon.height() + 2));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
}

QSize DataCombo::minimumSizeHint() const
{
    return sizeHint();
}

// Runs before each path that can need the list: a key, input method text or the popup. The flag
// makes later calls return at once, so the view is not replaced.
void DataCombo::makeListView()
{
    if (m_listViewMade)
        return;
    m_listViewMade = true;
    auto* list = new QListView(this);
    list->setUniformItemSizes(true);
    // Given the model first, the list leaves the box's own hold on the model as it was.
    list->setModel(model());
    setView(list);
}

void DataCombo::setRowSource(DataControl* rows, const QString& listField, const QString& boundColumn)
{
    m_rows = rows;
    m_listField = listField;
    m_boundColumn = boundColumn;
    followTextSizes(rows->recordset());
    m_model->setColumns({{listField, listField}});
    // The list shows the model's one column, the box's first (a column set on the box would
    // make its drop-down's list before it is needed).
    m_model->setRecordset(&rows->recordset());
    // A model reset drops the box's current index, so the bound value has to be looked up again
    // among the new rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showBoundValue(); });
    showBoundValue();
}

void DataCombo::setDataBinding(DataControl* source, const QString& dataField)
{
    m_source = source;
    m_dataField = dataField;
    connect(source, &DataControl::moveComplete, this, &DataCombo::showBoundValue);
    connect(&source->recordset(), &Recordset::rowChanged, this, [this] {
        if (!m_showing)
            showBoundValue();
    });
    showBoundValue();
}

// Finds the first row whose bound column equals the value, or -1. Both sides are compared as text,
// so a number 5 matches a key stored as "5". A null is turned away first, since as text it would
// match a row with an empty key.
int DataCombo::rowOfBoundValue(const QVariant& value) const
{
    if (!m_rows || value.isNull())
        return -1;
    const Recordset& rows = m_rows->recordset();
    const int field = rows.fieldIndex(m_boundColumn);
    if (field < 0)
        return -1;
    const QString wanted = value.toString();
    for (int row = 0; row < rows.recordCount(); ++row) {
        if (rows.valueAt(row, field).toString() == wanted)
            return row;
    }
    return -1;
}

// Without a source the selection is left alone. With no current record, or a field that cannot be
// read, the value stays null, which selects no row and empties the text.
void DataCombo::showBoundValue()
{
    if (!m_source)
        return;
    // While this is set, rowChanged does not start another showing, and a slot that answers the
    // index change by calling setBoundText() does not write to the record.
    m_showing = true;
    const Recordset& rs = m_source->recordset();
    QVariant value;
    if (rs.isOpen() && !rs.isBOF() && !rs.isEOF()) {
        try {
            value = rs.value(m_dataField);
        } catch (const DbError&) {
        }
    }
    const int row = rowOfBoundValue(value);
    setCurrentIndex(row);
    m_text = row < 0 ? QString() : currentText();
    m_showing = false;
}

void DataCombo::userPicked(int row)
{
    m_text = itemText(row);
    if (m_source && !m_dataField.isEmpty() && m_rows) {
        const Recordset& rows = m_rows->recordset();
        const QVariant value = rows.valueAt(row, rows.fieldIndex(m_boundColumn));
        // Writing the field can announce a changed row; the flag keeps that from reloading the box
        // in the middle of the pick.
        m_showing = true;
        m_source->run([&] { m_source->recordset().setValue(m_dataField, value); });
        m_showing = false;
    }
    emit listClicked();
}

QString DataCombo::text() const
{
    return m_text;
}

void DataCombo::setText(const QString& text)
{
    // The text is kept even when no row matches and the selection becomes empty, so text() can
    // differ from what the box shows. The bound field is not written.
    m_text = text;
    setCurrentIndex(rowOfText(text));
}

bool DataCombo::pickText(const QString& text)
{
    const int row = rowOfText(text);
    if (row < 0)
        return false;
    setCurrentIndex(row);
    // setCurrentIndex() does not emit activated, so the pick is carried out here: the field is
    // written and listClicked emitted as for a user's choice.
    userPicked(row);
    return true;
}

void DataCombo::followTextSizes(const Recordset& rows)
{
    // Drops the links to an earlier recordset, whose signals would otherwise alter lengths that
    // now belong to other rows.
    for (const QMetaObject::Connection& connection : m_textSizeConnections)
        disconnect(connection);
    m_textSizes.clear();
    m_textSizeConnections = {
        connect(&rows, &Recordset::rowsReset, this, &DataCombo::textSizesReset),
        connect(&rows, &Recordset::rowChanged, this, [this] { m_textSizes.clear(); }),
        connect(&rows, &Recordset::rowInserted, this, &DataCombo::textRowInserted),
        connect(&rows, &Recordset::rowRemoved, this, &DataCombo::textRowRemoved),
    };
}

// An insertion or removal already applied to the lengths lets them survive the next reset. The
// flag serves for one reset; the one after it clears them unless another row change was followed.
void DataCombo::textSizesReset()
{
    if (!m_textSizesFollowed)
        m_textSizes.clear();
    m_textSizesFollowed = false;
}

void DataCombo::textRowInserted(int row)
{
    const int count = m_rows ? m_rows->recordset().recordCount() : 0;
    // The lengths are adjusted only if they were complete before the insertion: with 3 lengths and
    // now 4 rows, 3 + 1 == 4 and one is inserted at the row. Otherwise they are left for the
    // reset, or the next search, to discard.
    m_textSizesFollowed = row >= 0 && row < count && m_textSizes.size() + 1 == size_t(count);
    if (m_textSizesFollowed)
        m_textSizes.insert(m_textSizes.begin() + row,
                           textSizeOf(row, m_rows->recordset().fieldIndex(m_listField)));
}

void DataCombo::textRowRemoved(int row)
{
    const int count = m_rows ? m_rows->recordset().recordCount() : 0;
    // The mirror of the insertion: 4 lengths against 3 remaining rows means one is erased at the
    // removed row.
    m_textSizesFollowed =
        row >= 0 && size_t(row) < m_textSizes.size() && m_textSizes.size() == size_t(count) + 1;
    if (m_textSizesFollowed)
        m_textSizes.erase(m_textSizes.begin() + row);
}

// Returns -1 when the length is not known, which makes rowOfText() compare that row in full
// instead of skipping it.
int DataCombo::textSizeOf(int row, int field) const
{
    if (field < 0)
        return -1;
    const std::optional<QStringView> text = m_rows->recordset().textRef(row, field);
    return text ? int(text->size()) : -1;
}

int DataCombo::rowOfText(const QString& text) const
{
    // The first row whose shown text matches ignoring case, as findText() finds it, read
    // straight from the rows: a long list is searched without a model index per row.
    const int field = m_rows ? m_rows->recordset().fieldIndex(m_listField) : -1;
    // When the box and the recordset disagree on the number of rows, a row of one may not be a row
    // of the other, so the box's own items are searched.
    if (field < 0 || m_rows->recordset().recordCount() != count())
        return findText(text, Qt::MatchFixedString);
    const Recordset& rows = m_rows->recordset();
    // Lengths are gathered at the first search after they were cleared, then reused by later ones.
    if (m_textSizes.size() != size_t(rows.recordCount())) {
        m_textSizes.resize(size_t(rows.recordCount()));
        for (int row = 0; row < rows.recordCount(); ++row)
            m_textSizes[size_t(row)] = textSizeOf(row, field);
    }
    for (int row = 0; row < rows.recordCount(); ++row) {
        // Texts that match ignoring case are as long as each other.
        const int size = m_textSizes[size_t(row)];
        if (size >= 0 && size != text.size())
            continue;
        const std::optional<QStringView> shown = rows.textRef(row, field);
        const int compared = shown ? shown->compare(text, Qt::CaseInsensitive)
                                   : rows.valueAt(row, field).toString().compare(text, Qt::CaseInsensitive);
        if (compared == 0)
            return row;
    }
    return -1;
}

QString DataCombo::boundText() const
{
    const int row = currentIndex();
    if (row < 0 || !m_rows)
        return {};
    const Recordset& rows = m_rows->recordset();
    return rows.valueAt(row, rows.fieldIndex(m_boundColumn)).toString();
}

void DataCombo::setBoundText(const QString& value)
{
    // Empty text means no value: no row is selected and a null is written. A value that matches no
    // row also clears the selection, yet is still written to the field.
    const int row = value.isEmpty() ? -1 : rowOfBoundValue(value);
    setCurrentIndex(row);
    m_text = row < 0 ? QString() : currentText();
    if (m_source && !m_dataField.isEmpty() && !m_showing)
        m_source->run([&] {
            m_source->recordset().setValue(m_dataField, value.isEmpty() ? QVariant() : QVariant(value));
        });
}

std::optional<Bookmark> DataCombo::selectedItem() const
{
    const int row = currentIndex();
    // The box's index can lie beyond the recordset's rows, so it is checked before a bookmark is
    // taken.
    if (row < 0 || !m_rows || row >= m_rows->recordset().recordCount())
        return std::nullopt;
    return m_rows->recordset().bookmarkAt(row);
}

void DataCombo::reFill()
{
    if (m_rows)
        m_model->setRecordset(&m_rows->recordset());
    showBoundValue();
}

void DataCombo::keyPressEvent(QKeyEvent* event)
{
    bool discard = false;
    // Handlers answer through a pointer to a local variable, so they must be connected directly.
    // Both signals are emitted even when the box is locked; after that, a locked box lets through
    // just Tab and Backtab, to keep focus moving.
    emit keyDown(event->key(), &discard);
    if (!discard && !event->text().isEmpty())
        emit keyPress(event->text().at(0), &discard);
    if (discard || (m_locked && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)) {
        event->accept();
        return;
    }
    // Must come before the base class handles the key, whose list search may pick a row: a
    // listClicked handler then finds this key already in typedText().
    followTyping(event->text());
    makeListView();
    QComboBox::keyPressEvent(event);
}

void DataCombo::followTyping(const QString& text)
{
    // Other keys (a modifier, an arrow) leave the run as it is.
    if (text.isEmpty() || !text.at(0).isPrint())
        return;
    // The same pause that starts the list's own search afresh.
    if (!m_sinceTyped.isValid() || m_sinceTyped.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    // "d" and "u" typed quickly give "du"; an "n" after a longer pause starts again as "n".
    m_typed += text;
    m_sinceTyped.start();
}

QString DataCombo::typedText() const
{
    return m_typed;
}

void DataCombo::inputMethodEvent(QInputMethodEvent* event)
{
    makeListView();
    QComboBox::inputMethodEvent(event);
}

void DataCombo::showPopup()
{
    if (m_locked)
        return;
    makeListView();
    QComboBox::showPopup();
}

void DataCombo::wheelEvent(QWheelEvent* event)
{
    // A turn of the wheel must not silently change a bound value.
    event->ignore();
}
