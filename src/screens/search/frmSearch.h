#pragma once

#include "catalogue/SearchStatement.h"
#include "window/ChildWindow.h"

#include <memory>
#include <optional>
#include <vector>

class Connection;
class DataCombo;
class DataControl;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Book Search: up to six ticked criteria make one select of book numbers; the user sees
// how many books it finds and may review them in the book screen, filtered to the hits.
class frmSearch final : public ChildWindow
{
    Q_OBJECT
    Q_PROPERTY(int HitCount READ hitCount)
    Q_PROPERTY(int PromptAnswer READ promptAnswer WRITE setPromptAnswer)

public:
    explicit frmSearch(QWidget* parent = nullptr);
    ~frmSearch() override;

    int hitCount() const { return m_hitCount; }
    // Written by the result prompt: 6 shows the results, 7 does not. Kept from one search
    // to the next.
    int promptAnswer() const { return m_promptAnswer; }
    void setPromptAnswer(int answer) { m_promptAnswer = answer; }

    // The statement the ticked criteria make, or no value after telling the user which
    // criterion holds what cannot go into a statement.
    std::optional<QString> searchStatement();

protected:
    // After an undo: the author, publisher and topic lists as they are now; what is typed stays.
    void catalogueChanged(qint64 bookId) override;

private:
    // One criterion: its box and the fields it unlocks.
    struct Criterion
    {
        QCheckBox* box = nullptr;
        DataCombo* lookup = nullptr;
        QLineEdit* text = nullptr;
        QLineEdit* from = nullptr;
        QLineEdit* to = nullptr;
        QString name; // named in messages
    };

    // A criterion on a book field of its own, below the six: its box and what it unlocks, a
    // text box (a range's From box), a range's To box, or a yes/no field's answer.
    struct FieldCriterion
    {
        BookFields::Field field;
        QCheckBox* box = nullptr;
        QLineEdit* text = nullptr;
        QLineEdit* to = nullptr;
        QComboBox* answer = nullptr;
        // What the box unlocks, in tab order.
        QList<QWidget*> inputs() const;
        void lock(bool locked) const;
        // Empties what was typed; a yes/no answer goes back to Yes.
        void clear() const;
    };

    void createControls();
    void createFieldCriteria();
    void layOutControls();
    QWidget* layOutFieldCriteria();
    // The book fields changed: their criteria are made again.
    void followBookFields();
    std::optional<QList<SearchStatement::FieldCriterion>> fieldCriteria();
    std::optional<SearchStatement::FieldCriterion> fieldCriterion(const FieldCriterion& criterion);
    void makeFieldInputs(FieldCriterion& criterion);
    void openLookups();
    QCheckBox* addCriterionBox(const QString& name, const QString& caption, const QString& toolTip);
    QLineEdit* addTextBox(const QString& name, const QString& toolTip, bool digits);
    DataCombo* addLookup(const QString& name, const QString& toolTip, DataControl* rows,
                         const QString& listField, const QString& boundColumn);
    static void lockFields(const Criterion& criterion, bool locked);
    static void clearFields(const Criterion& criterion);

    void criterionClicked(const Criterion& criterion);
    void resetClicked();
    void searchClicked();
    bool askToShowResults();
    bool countHits(const QString& statement);
    void showHits(const QString& statement);

    std::optional<SearchStatement::TextCriterion> textCriterion(const Criterion& criterion);
    std::optional<SearchStatement::Range> range(const Criterion& criterion);
    void refuse(const QString& message);

    DataControl* m_adoAuthorLkup = nullptr;
    DataControl* m_adoTopicLkup = nullptr;
    DataControl* m_adoPublisherLkup = nullptr;

    Criterion m_title;
    Criterion m_author;
    Criterion m_topic;
    Criterion m_publisher;
    Criterion m_price;
    Criterion m_date;
    std::vector<FieldCriterion> m_fields;
    QWidget* m_furtherCriteria = nullptr;
    QWidget* m_criteriaEnd = nullptr; // the space before the buttons
    QVBoxLayout* m_window = nullptr;

    QPushButton* m_cmdSearch = nullptr;
    QPushButton* m_cmdReset = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QPushButton* m_cmdHelp = nullptr;

    // The last search's connection; replaced by the next search.
    std::unique_ptr<Connection> m_connection;
    int m_hitCount = 0;
    int m_promptAnswer = 0;
};
