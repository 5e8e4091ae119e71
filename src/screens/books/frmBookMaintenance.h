#pragma once

#include "BookLinks.h"
#include "record/RecordScreen.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class BegunReads;
class DataCombo;
class DataControl;
class DataGrid;
class LinkPicker;
class QCheckBox;
class QComboBox;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Maintain Books": browse the books one at a time in title order (or only the hit list of a
// search), edit them in place, add, delete, link and unlink authors and topics.
class frmBookMaintenance final : public RecordKit::RecordScreen
{
    Q_OBJECT

public:
    explicit frmBookMaintenance(QWidget* parent = nullptr);
    ~frmBookMaintenance() override;

    // The screen's controls alone, made while a catalogue is opened and checked: nothing is
    // read, and nothing is shown from the catalogue, until loadRows().
    static std::unique_ptr<frmBookMaintenance> controlsOnly();
    // The load of a screen made by controlsOnly(), as the constructor loads: the rows (taking
    // the reads begun at the open), the bound fields and the first book's links.
    void loadRows();

    bool isFiltered() const { return m_filtered; }
    // The current book's number from txtBookID; none while there is no saved current book.
    std::optional<qint64> currentBookId() const;
    const LinkSide& topicLinks() const { return m_topics; }
    const LinkSide& authorLinks() const { return m_authors; }

    // Begins, while a catalogue is opened, the reads the screen's load takes (the books, their
    // lookup, the author lookup, the publishers and the empty link lists, as an unfiltered
    // screen reads them).
    static void beginReads(BegunReads& reads, const QString& connectionString);

    // Re-reads the publishers (the publisher screen calls it when it closes).
    Q_INVOKABLE void refreshPublishers();

protected:
    void addStarted() override;
    bool beforeDelete() override;
    bool deletedMessageBeforeRefresh() const override { return true; }
    void afterExitSave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Bare
    {
    };
    // The screen with its members alone: neither data controls, controls nor rows.
    frmBookMaintenance(Bare, QWidget* parent);

    struct Controls;
    struct Field;
    struct Frame;
    static const std::vector<Field>& fields();
    static const std::vector<Frame>& frames();
    QWidget* createField(const Field& field);
    void followPublishers();
    void createDataControls();
    // The controls, their layout, tab order, checks and actions: everything but the rows.
    void buildControls();
    void createControls();
    QLayout* layOutFields();
    void layOut();
    // The group of further details after the original controls, with the panels under it.
    void createDetails();
    void placePanels();
    void setTabOrder();
    // The further details after Exit in the tab order.
    void setGroupTabOrder();
    // The further details' controls bound, made again for the catalogue's own fields.
    void bindDetails(bool remake = false);
    // The book fields changed: the rows are read again and the further details made anew.
    void followBookFields();
    void bindFields();
    void addMandatoryFields();
    void connectActions();
    // The statement of a link source before any book is current: no rows.
    static QString noBookLinks(const LinkSide& side);
    // Begins the reads of load() and tells whether the screen shows the search's hit list.
    bool beginLoad();
    void load(bool filtered);
    // The screen's sources read and its fields bound, its links not yet read.
    void loadSources(bool filtered);

    void reloadLinks();
    void topicWillChangeRecord();
    void whenPublishedLeft();
    bool focusRefusedValue();
    void openPicker(QPointer<LinkPicker>& picker, bool topicSide);
    void printLabel();

    Controls* c = nullptr;
    std::unique_ptr<Controls> m_controls;
    std::vector<QWidget*> m_fieldControls; // the controls of fields(), in its order
    LinkSide m_topics;
    LinkSide m_authors;
    QPointer<LinkPicker> m_topicPicker;
    QPointer<LinkPicker> m_authorPicker;
    bool m_filtered = false;
    // While the screen loads its sources: its links are read once, after them, not at each
    // move on the way.
    bool m_loading = false;
};
