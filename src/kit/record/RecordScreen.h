#pragma once

#include "store/Recordset.h"
#include "window/ChildWindow.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class DataCombo;
class DataControl;
class QAbstractButton;
class QComboBox;

namespace RecordKit {

class MandatoryFields;
class RecordStatusBar;
class ValidationGuard;

// A box of set choices that also takes any text typed (nothing typed joins the list),
// owned by `parent`.
QComboBox* makeChoiceBox(QWidget* parent, const QStringList& choices);

// The edit part of an editable box is named after the box's label ("&Condition": "Condition"),
// as the box itself is through its label, so a screen reader names both.
void nameEditPart(QComboBox* box, const QString& label);

// Discards every key typed into a lookup list except Tab, so a row is picked with the mouse.
void blockLookupKeys(DataCombo* lookup);

// The navigation buttons' enabled state for a row count and a 1-based position (0: none).
struct NavigationState
{
    bool first = true;
    bool previous = true;
    bool next = true;
    bool last = true;
    bool empty = false; // no rows: delete off, adding starts
};
NavigationState navigationState(int count, int position);

// "Book 3 of 120"
QString positionText(const QString& noun, int position, int count);

// The confirmation asked when a screen closes with an unsaved edit: Yes, No or Cancel.
int askConfirmExit(QWidget* parent);
// The question asked before the catalogue changes under a screen with an unsaved edit (an
// undo): Yes saves it first, No drops it, Cancel goes on editing.
int askSaveBeforeChange(QWidget* parent);

// The family of record screens: one browsing data control with bound fields, a lookup list
// of its rows, navigation, add / confirm / cancel, delete with its prompt, the mandatory
// fields and the close check. A screen builds its controls, describes them in Parts and
// Texts, and overrides the few hooks where it differs.
class RecordScreen : public ChildWindow
{
    Q_OBJECT
    Q_PROPERTY(int PromptAnswer READ promptAnswer WRITE setPromptAnswer)

public:
    struct Texts
    {
        QString noun;           // "Book": the position text "Book 3 of 120"
        QString keyField;       // "BookID": read back after adding, searched after a pick
        QString lookupField;    // the field the lookup list shows for the current row
        QString mandatoryTitle; // title of the empty-field messages
        QString addedMessage, addedTitle;
        QString deletedMessage, deletedTitle;
        // The field the browsing rows are ordered by, where the lookup rows are the same rows
        // in the same order: an added row is placed in memory and the lookup follows the
        // browsing rows, nothing is read again. Empty: both are read again.
        QString orderField;
    };

    struct Parts
    {
        DataControl* browse = nullptr;
        DataControl* lookupRows = nullptr;
        DataCombo* lookup = nullptr;
        QAbstractButton* first = nullptr;
        QAbstractButton* previous = nullptr;
        QAbstractButton* next = nullptr;
        QAbstractButton* last = nullptr;
        QAbstractButton* add = nullptr;
        QAbstractButton* remove = nullptr;
        QAbstractButton* confirmAdd = nullptr;
        QAbstractButton* cancelAdd = nullptr;
        QAbstractButton* exit = nullptr;
        QAbstractButton* help = nullptr;
        RecordStatusBar* status = nullptr;
        int positionPanel = 2;
        QWidget* addFocus = nullptr;       // the field that gets the focus after Add
        QList<QWidget*> hiddenWhileAdding; // link grids and their buttons
    };

    ~RecordScreen() override;

    int promptAnswer() const { return m_promptAnswer; }
    void setPromptAnswer(int answer) { m_promptAnswer = answer; }
    int rowTotal() const { return m_rowTotal; }
    int rowPosition() const { return m_rowPosition; }
    int newRowKey() const { return m_newRowKey; }
    bool isAdding() const { return m_adding; }
    // Filtered screens keep Add disabled.
    void setAddAllowed(bool allowed);

    void RefreshNavigation();
    void ShowPosition();
    void SetAddLayout(bool on);
    // True when a mandatory field is empty (its message shown, the focus in it).
    bool CheckMandatoryFields();
    bool PromptWanted(const QString& action) const;

    void addAction();
    void confirmAdd();
    void cancelAdd();
    void deleteAction();
    void lookupPicked();
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();

    ValidationGuard& guard() const { return *m_guard; }
    MandatoryFields& mandatoryFields() const { return *m_mandatory; }

signals:
    // A new row was confirmed and stored (`key`: its key field's value).
    void rowAdded(qint64 key);
    // A new row was given up (Cancel Add).
    void rowAddCancelled();

protected:
    RecordScreen(const QString& windowName, const QString& caption, QWidget* parent = nullptr);

    // Wires the buttons, the lookup and the causes-validation marks; call once the
    // controls exist and the mandatory fields are added.
    void setUpRecord(const Texts& texts, const Parts& parts);
    const Parts& parts() const { return m_parts; }
    const Texts& texts() const { return m_texts; }

    // The prompt protocol: shows the add ("Add") or delete prompt when wanted, else
    // answers 6 itself; true when the answer is 6.
    bool promptAgreed(const QString& action);

    // Hooks where the screens differ.
    virtual void addStarted() {}
    // Before the current row is deleted; false stops the delete.
    virtual bool beforeDelete() { return true; }
    // Deletes the current row; false when it was refused (nothing more happens).
    virtual bool deleteCurrentRow();
    // The book screen shows its message first, the reference screens refresh first.
    virtual bool deletedMessageBeforeRefresh() const { return false; }
    // After the close check saved the row.
    virtual void afterExitSave() {}
    // Runs after a move made by a button or a pick (the link grids follow the book).
    virtual void afterRefresh() {}
    // After a new row was saved and made current (newRowKey() holds its key), or dropped.
    virtual void addConfirmed() {}
    virtual void addCancelled() {}

    bool queryClose() override;
    // An unsaved edit saved (Yes: true once written), dropped (No) or kept (Cancel: false).
    bool settleAs(int answer);
    // An unsaved edit is saved or dropped before an undo, as the user says (askSaveBeforeChange).
    bool settleEdit() override;
    // The rows are read again, and the screen comes back to the row it showed.
    void catalogueChanged(qint64 bookId) override;
    // Reads the browsing and lookup rows again and makes current the first row whose key is
    // among `keys`, in their order; the first row when none is there any more.
    void readRowsAgain(const QList<qint64>& keys);
    // The current row's key, none while there is no saved current row.
    std::optional<qint64> currentKey() const;
    // Coming back to a new row being entered must not switch the navigation back on.
    void activate() override
    {
        if (!m_adding)
            RefreshNavigation();
    }

    // Runs a move on the browsing rows; on a refused save (a value that does not convert)
    // the error has been shown and the screen stays on the row.
    bool moveBrowse(const std::function<void(Recordset&)>& move);
    void showLookupText();
    void refillLookup();
    // The lookup after a row was added or deleted: changed in place where the rows are
    // ordered by a known field, read again otherwise.
    // `added`: the browsing row just placed; `deletedAt`: the place of the row just deleted.
    void lookupFollowsBrowse(std::optional<int> added, std::optional<int> deletedAt,
                             const QVariant& deletedKey);
    bool lookupFollowsOneRow(std::optional<int> added, std::optional<int> deletedAt,
                             const QVariant& deletedKey);
    // True while the lookup rows are the browsing rows in the same order (see orderField).
    bool lookupInStep() const;
    // Screens whose lookup stops being the browsing rows (a filter) clear the order field.
    void setOrderField(const QString& field) { m_texts.orderField = field; }

private:
    void setNavigationEnabled(bool enabled);

    ValidationGuard* m_guard = nullptr;
    std::unique_ptr<MandatoryFields> m_mandatory;
    Texts m_texts;
    Parts m_parts;
    int m_promptAnswer = 0;
    int m_rowTotal = 0;
    int m_rowPosition = 0;
    int m_newRowKey = 0;
    std::optional<Bookmark> m_savedBookmark;
    // The browsing rows' changes when the lookup last held the same rows (see orderField).
    int m_lookupInStepAt = 0;
    bool m_adding = false;
    bool m_addAllowed = true;
};

} // namespace RecordKit
