#pragma once

#include "store/BegunReads.h"
#include "store/Connection.h"
#include "store/Recordset.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QThread;
class QWidget;

// Turns a field value into the text a bound box shows (currency, "####" and the like).
using DisplayFormat = std::function<QString(const QVariant&)>;
// Turns what a box holds into the value the field is given; none while the text is no value
// (an ISBN with a wrong check digit): the field keeps the value it had.
using StoredValue = std::function<std::optional<QVariant>(const QString&)>;

namespace DisplayFormats {
// "####": a whole number, with 0 and null shown as an empty box.
QString hashes(const QVariant& value);
// Currency with two decimals in the user's locale (£1,234.50); null shows empty.
QString currency(const QVariant& value);
} // namespace DisplayFormats

// The data control of a screen: it owns a connection and the recordset of its record
// source, keeps the controls bound to it showing the current row, and hands what the user
// types to the row, which is written when the row is left. Errors of its operations are
// announced through error(); unless a handler cancels the display, the control shows them
// in a message box itself.
class DataControl final : public QObject
{
    Q_OBJECT
public:
    DataControl(const QString& name, QObject* parent);
    ~DataControl() override;

    // A screen's data control over `source`: error DbError::Silenced is kept quiet, as every
    // screen does; every other error the control shows itself.
    static DataControl* forScreen(const QString& name, const QString& source, QObject* parent);

    void setConnectionString(const QString& connectionString) { m_connectionString = connectionString; }
    QString connectionString() const { return m_connectionString; }
    void setRecordSource(const QString& source) { m_recordSource = source; }
    QString recordSource() const { return m_recordSource; }

    // Opens the recordset again on the connection string and record source; the first row
    // becomes current and every bound control shows it. False after a reported error.
    bool refresh();
    // Starts reading the record source's rows on a worker thread, on a connection of its own,
    // for the next refresh() to take instead of reading them then (that refresh reports any
    // error as its own read would). Controls that read ahead read side by side while a screen
    // loads; nothing may write to the catalogue until they are refreshed. A read of the same
    // rows begun while the catalogue was opened, and still current, is taken instead.
    void readAhead();
    // Begins, among the reads of a catalogue being opened, the read that readAhead() of a
    // control over `source` on `connectionString` takes.
    static void beginRead(BegunReads& reads, const QString& connectionString, const QString& source);
    // readAhead() for controls that only read (lists and lookups) on one connection string: their
    // sources are read in turn on one worker thread and one connection, which the controls then
    // share. Small reads are quicker so than each on a thread and a connection of its own.
    static void readAheadTogether(const std::vector<DataControl*>& controls);
    // Begins, among the reads of a catalogue being opened, the reads readAheadTogether() of
    // controls over `sources` on `connectionString` takes.
    static void beginReadsTogether(BegunReads& reads, const QString& connectionString,
                                   const QStringList& sources);
    bool isOpen() const { return m_recordset.isOpen(); }

    Recordset& recordset() { return m_recordset; }
    const Recordset& recordset() const { return m_recordset; }
    Connection& connection() { return *m_connection; }

    // Runs an operation on the recordset; a DbError is reported through error() and gives false.
    bool run(const std::function<void()>& operation);
    // Reports an error as the control's own operations do.
    void reportError(const DbError& error);

    void bind(QLineEdit* box, const QString& field, DisplayFormat format = {});
    void bind(QLineEdit* box, const QString& field, DisplayFormat format, StoredValue toValue);
    void bind(QPlainTextEdit* box, const QString& field);
    void bind(QCheckBox* box, const QString& field);
    void bind(QComboBox* box, const QString& field);
    void setDisplayFormat(QWidget* box, DisplayFormat format);
    // Shows the current row in every bound control again.
    void showCurrentRow();

signals:
    void moveComplete();
    void willChangeRecord(Recordset::ChangeReason reason, int records, Recordset* recordset);
    void error(int number, const QString& description, bool* cancelDisplay);

private:
    // Rows read on a worker thread with the connection they were read on, which then belongs
    // to the thread that began the read: a control not yet connected takes it rather than
    // opening one more connection to the same file.
    struct ReadAhead
    {
        std::shared_ptr<Connection> connection;
        Recordset::ReadRows rows;
    };
    // Closes the recordset quietly and connects on the current connection string: to `offered`
    // (open on that string) when the control has no such connection open yet.
    void closeAndConnect(std::shared_ptr<Connection> offered = {});
    // The rows read ahead for the present source and connection string, once read; none when
    // nothing was read ahead for them.
    std::optional<std::future<ReadAhead>> takeReadAhead();
    // Sets the control to read ahead its present source, and takes the read begun for it at the
    // catalogue's open if there is one still current; false when it must be read afresh.
    bool takeBegunRead();
    static QString readKey(const QString& connectionString, const QString& source);
    // Opens, on the reading thread, the connection a read reads on.
    using OpenConnection = std::function<std::shared_ptr<Connection>()>;
    static OpenConnection opening(const QString& connectionString);
    static OpenConnection openingBeside(const BegunReads& reads);
    // The reads' connections are handed to `taker`, the thread whose controls keep them.
    static std::future<ReadAhead> readOnOwnConnection(OpenConnection open, const QString& source,
                                                      QThread* taker);
    // One future a source, each ready once all are read (in turn, on one connection).
    static std::vector<std::future<ReadAhead>> readInTurn(OpenConnection open, const QStringList& sources,
                                                          QThread* taker);
    struct Binding
    {
        QPointer<QWidget> widget;
        QString field;
        DisplayFormat format;
    };
    void writeFromUser(const QString& field, const QVariant& value);
    void fill(const Binding& binding);
    QVariant currentValue(const QString& field) const;

    QString m_connectionString;
    QString m_recordSource;
    // Shared with the other controls it was read ahead together with, if any.
    std::shared_ptr<Connection> m_connection;
    Recordset m_recordset;
    std::vector<Binding> m_bindings;
    bool m_filling = false;
    std::future<ReadAhead> m_readAhead;
    QString m_readAheadFor; // the connection string and source it reads
};
