#pragma once

#include "store/Recordset.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>

#include <optional>
#include <vector>

class DataControl;
class RecordsetModel;

// A data-bound drop-down list: its rows come from a row source (a data control), it shows
// one field of them (ListField) and stands for another (BoundColumn). Bound to a field of a
// second data control, it shows that field's value and writes the chosen row's value into it.
class DataCombo final : public QComboBox
{
    Q_OBJECT
public:
    explicit DataCombo(QWidget* parent = nullptr);

    void setRowSource(DataControl* rows, const QString& listField, const QString& boundColumn);
    void setDataBinding(DataControl* source, const QString& dataField);

    // The shown text. Setting it picks the list row with that text (ignoring case) if any.
    QString text() const;
    void setText(const QString& text);
    // Picks the list row with that text (ignoring case) as the user would, writing its value
    // into the bound field; false when no row has it.
    bool pickText(const QString& text);
    // The bound column's value of the chosen row; an empty value clears the choice.
    QString boundText() const;
    void setBoundText(const QString& value);
    // The row source's bookmark of the chosen row.
    std::optional<Bookmark> selectedItem() const;
    // Reloads the list from the row source's current rows.
    void reFill();
    void setLocked(bool locked) { m_locked = locked; }
    bool isLocked() const { return m_locked; }
    // The last run of letters typed to find a row of the list (the list's own type-ahead picks
    // the first row they begin); a pause between keys starts a new run.
    QString typedText() const;

    // Measured from the minimum contents length alone, never from the rows (a list may hold
    // a whole catalogue's titles): the size Qt gives a box that adjusts to that length, with
    // room for an icon.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user picked a row in the list part.
    void listClicked();
    void keyDown(int key, bool* discard);
    void keyPress(QChar character, bool* discard);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void showPopup() override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The drop-down's list, made when first needed (the drop-down shown, or a key typed that
    // searches it): a screen's lists are made with it, most never dropped down.
    void makeListView();
    void followTyping(const QString& text);
    void showBoundValue();
    void userPicked(int row);
    int rowOfBoundValue(const QVariant& value) const;
    int rowOfText(const QString& text) const;
    int textSizeOf(int row, int field) const;
    void followTextSizes(const Recordset& rows);
    void textSizesReset();
    void textRowInserted(int row);
    void textRowRemoved(int row);

    // The length of each row's shown text (-1: not a text), kept while the rows stay as they
    // are, or follow a row added or taken out: a search for a text compares only the rows of
    // its length.
    mutable std::vector<int> m_textSizes;
    bool m_textSizesFollowed = false; // the coming rowsReset is that of a row they followed
    std::vector<QMetaObject::Connection> m_textSizeConnections;

    QPointer<DataControl> m_rows;
    QPointer<DataControl> m_source;
    RecordsetModel* m_model = nullptr;
    QString m_listField;
    QString m_boundColumn;
    QString m_dataField;
    QString m_text;
    QString m_typed;
    QElapsedTimer m_sinceTyped;
    bool m_locked = false;
    bool m_showing = false;
    bool m_listViewMade = false;
};
