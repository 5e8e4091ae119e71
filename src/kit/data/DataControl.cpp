/*
 * Ties one recordset to the widgets bound to it: a move to another row refills them, and the
 * user's edits go to the current row through writeFromUser(). refresh() connects and opens the
 * recordset; readAhead() or readAheadTogether() may come before it to read the rows on a worker
 * thread, and refresh() takes that result if the connection string and source are still the ones
 * it was read for. Both directions share m_filling, so that showing a value is not taken for an
 * edit and an edit does not refill the box being typed in.
 */
#include "DataControl.h"

#include "store/CurrentCatalogue.h"
#include "store/KeptThreads.h"
#include "store/Money.h"
#include "window/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>
#include <QWidget>

namespace DisplayFormats {

// Text that is no whole number comes back as it stands: 12 gives "12", 0 gives an empty text and
// "abc" stays "abc".
QString hashes(const QVariant& value)
{
    if (value.isNull())
        return {};
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return value.toString();
    return number == 0 ? QString() : QString::number(number);
}

// Empty text is caught before the conversion, so it shows blank like null. Unlike in hashes(), 0
// is still formatted as an amount; text that is no number is shown unchanged.
QString currency(const QVariant& value)
{
    if (value.isNull() || value.toString().isEmpty())
        return {};
    bool ok = false;
    const double amount = value.toDouble(&ok);
    return ok ? Money::toCurrency(amount) : value.toString();
}

} // namespace DisplayFormats

DataControl::DataControl(const QString& name, QObject* parent)
    : QObject(parent), m_connection(std::make_shared<Connection>())
{
    setObjectName(name);
    m_recordset.setParent(nullptr);
    connect(&m_recordset, &Recordset::moveComplete, this, [this] {
        showCurrentRow();
        emit moveComplete();
    });
    // writeFromUser() holds m_filling during its write, so the change it causes does not refill
    // the box in use, which would reformat the half-typed text and put the cursor at its start.
    connect(&m_recordset, &Recordset::rowChanged, this, [this](int) {
        if (!m_filling)
            showCurrentRow();
    });
    connect(&m_recordset, &Recordset::willChangeRecord, this,
            [this](Recordset::ChangeReason reason, int records) {
                emit willChangeRecord(reason, records, &m_recordset);
            });
}

DataControl::~DataControl()
{
    // A read still under way is finished before the control goes.
    if (m_readAhead.valid())
        m_readAhead.wait();
    // Whatever closing signals must not reach the handlers connected above, which would refill
    // widgets while the control is being destroyed.
    m_recordset.blockSignals(true);
    m_recordset.close();
}

// The recordset is closed before its connection can be replaced. A control already open on the
// wanted string keeps its own connection and lets the offered one go; refresh() still uses the
// rows that were read on it.
void DataControl::closeAndConnect(std::shared_ptr<Connection> offered)
{
    m_recordset.blockSignals(true);
    m_recordset.close();
    m_recordset.blockSignals(false);
    if (m_connection->connectionString() == m_connectionString && m_connection->isOpen())
        return;
    if (offered) {
        m_connection = std::move(offered);
        return;
    }
    // A connection shared with other controls stays as they use it.
    if (m_connection.use_count() > 1)
        m_connection = std::make_shared<Connection>();
    m_connection->setConnectionString(m_connectionString);
    m_connection->open();
}

bool DataControl::refresh()
{
    // Taking the read empties m_readAhead, so rows read ahead serve one refresh() and the next one
    // reads afresh.
    std::optional<std::future<ReadAhead>> ahead = takeReadAhead();
    return run([&] {
        std::optional<ReadAhead> read;
        if (ahead) {
            try {
                read = ahead->get();
            } catch (const DbError&) {
                // Read again here: what fails then is reported as this control's own.
            }
        }
        // Only the connection is moved out here; the rows stay in `read` for the open() below.
        // Without a read, the null pointer leaves closeAndConnect() to open a connection itself
        // where one is needed.
        closeAndConnect(read ? std::move(read->connection) : nullptr);
        if (read)
            m_recordset.open(m_recordSource, *m_connection, [&] { return std::move(read->rows); });
        else
            m_recordset.open(m_recordSource, *m_connection);
    });
}

// takeBegunRead() has set m_readAheadFor even when it gives false, so the read started here
// already has its key.
void DataControl::readAhead()
{
    if (!takeBegunRead())
        m_readAhead =
            readOnOwnConnection(opening(m_connectionString), m_recordSource, QThread::currentThread());
}

bool DataControl::takeBegunRead()
{
    // An earlier read is waited for and dropped, so the control holds one read at a time.
    takeReadAhead();
    m_readAheadFor = readKey(m_connectionString, m_recordSource);
    std::optional<std::future<ReadAhead>> begun =
        CurrentCatalogue::instance().takeBegunRead<ReadAhead>(m_readAheadFor);
    if (!begun)
        return false;
    m_readAhead = std::move(*begun);
    return true;
}

// The key is built as takeBegunRead() builds it, so a control finds this read only if its
// connection string and source match exactly.
void DataControl::beginRead(BegunReads& reads, const QString& connectionString, const QString& source)
{
    reads.begin(readKey(connectionString, source),
                readOnOwnConnection(openingBeside(reads), source, reads.taker()));
}

// The first control's connection string is the group's; a control on another string reads ahead by
// itself. `unbegun` and `sources` grow together, so reads[i] belongs to unbegun[i]: if the second
// of three controls finds a begun read, `sources` holds the first and third, and reads[1] goes to
// the third.
void DataControl::readAheadTogether(const std::vector<DataControl*>& controls)
{
    if (controls.empty())
        return;
    const QString connectionString = controls.front()->m_connectionString;
    std::vector<DataControl*> unbegun;
    QStringList sources;
    for (DataControl* control : controls) {
        if (control->m_connectionString != connectionString) {
            control->readAhead();
            continue;
        }
        if (!control->takeBegunRead()) {
            unbegun.push_back(control);
            sources << control->m_recordSource;
        }
    }
    if (unbegun.empty())
        return;
    std::vector<std::future<ReadAhead>> reads =
        readInTurn(opening(connectionString), sources, QThread::currentThread());
    for (std::size_t i = 0; i < unbegun.size(); ++i)
        unbegun[i]->m_readAhead = std::move(reads[i]);
}

// The connection string only forms the keys here; the connection itself comes from the gate of
// `reads`.
void DataControl::beginReadsTogether(BegunReads& reads, const QString& connectionString,
                                     const QStringList& sources)
{
    std::vector<std::future<ReadAhead>> begun = readInTurn(openingBeside(reads), sources, reads.taker());
    for (qsizetype i = 0; i < sources.size(); ++i)
        reads.begin(readKey(connectionString, sources[i]), std::move(begun[std::size_t(i)]));
}

QString DataControl::readKey(const QString& connectionString, const QString& source)
{
    // The null character keeps the parts apart: without it "ab" with "c" and "a" with "bc" would
    // give the same key.
    return connectionString + QChar(0) + source;
}

// Nothing is opened yet: the returned function opens when it is called, on the worker thread. It
// holds its own copy of the string, as the caller's may be gone by then.
DataControl::OpenConnection DataControl::opening(const QString& connectionString)
{
    return [connectionString] {
        auto connection = std::make_shared<Connection>(connectionString);
        connection->open();
        return connection;
    };
}

DataControl::OpenConnection DataControl::openingBeside(const BegunReads& reads)
{
    return [gate = reads.gate()]() -> std::shared_ptr<Connection> { return gate->openForRead(); };
}

std::future<DataControl::ReadAhead> DataControl::readOnOwnConnection(OpenConnection open,
                                                                     const QString& source, QThread* taker)
{
    return KeptThreads::run([open = std::move(open), source, taker] {
        std::shared_ptr<Connection> connection = open();
        ReadAhead read{nullptr, Recordset::read(source, *connection)};
        // The reading is done, so the worker needs the connection no more; it is handed over
        // before the result carries it to the taking thread.
        connection->handTo(taker);
        read.connection = std::move(connection);
        return read;
    });
}

// The work runs once for all the sources and keeps an outcome for each; the returned futures wait
// for it and pick out their own. A source that fails does not stop the ones after it, and the
// successful reads hold the same connection.
std::vector<std::future<DataControl::ReadAhead>>
DataControl::readInTurn(OpenConnection open, const QStringList& sources, QThread* taker)
{
    // What one read gave: its rows, or what it threw.
    struct Outcome
    {
        std::optional<ReadAhead> read;
        std::exception_ptr failure;
    };
    using Outcomes = std::shared_ptr<std::vector<Outcome>>;
    // The work's future is shared by the sources' futures; the last of them to go waits for
    // the work.
    const std::shared_future<Outcomes> all =
        KeptThreads::run([open = std::move(open), sources, taker] {
            auto outcomes = std::make_shared<std::vector<Outcome>>(std::size_t(sources.size()));
            try {
                const std::shared_ptr<Connection> connection = open();
                bool anyRead = false;
                for (qsizetype i = 0; i < sources.size(); ++i) {
                    Outcome& outcome = (*outcomes)[std::size_t(i)];
                    try {
                        outcome.read = ReadAhead{connection, Recordset::read(sources[i], *connection)};
                        anyRead = true;
                    } catch (...) {
                        outcome.failure = std::current_exception();
                    }
                }
                // When no read succeeded, no outcome holds the connection, so there is nothing to
                // hand over and it is released on this thread.
                if (anyRead)
                    connection->handTo(taker);
            } catch (...) {
                // A connection that cannot be opened fails every source alike, so each future
                // throws the error.
                for (Outcome& outcome : *outcomes)
                    outcome.failure = std::current_exception();
            }
            return outcomes;
        }).share();
    std::vector<std::future<ReadAhead>> reads;
    for (std::size_t i = 0; i < std::size_t(sources.size()); ++i) {
        // Deferred work runs on the thread that first waits for the future, here in
        // takeReadAhead(), and blocks there until all the sources are read. Moving the rows out is
        // sound because each index has one future, which runs once.
        reads.push_back(std::async(std::launch::deferred, [all, i] {
            Outcome& outcome = all.get()->at(i);
            if (outcome.failure)
                std::rethrow_exception(outcome.failure);
            return std::move(*outcome.read);
        }));
    }
    return reads;
}

std::optional<std::future<DataControl::ReadAhead>> DataControl::takeReadAhead()
{
    if (!m_readAhead.valid())
        return std::nullopt;
    // Moving the future out leaves m_readAhead invalid, so a second call gives none. The wait
    // comes before the key is compared: if setRecordSource() changed the source after readAhead(),
    // the old read is finished first and then dropped.
    std::future<ReadAhead> ahead = std::move(m_readAhead);
    ahead.wait();
    if (m_readAheadFor != readKey(m_connectionString, m_recordSource))
        return std::nullopt;
    return ahead;
}

// Only a DbError is turned into a report and false; any other exception passes on to the caller.
bool DataControl::run(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const DbError& e) {
        reportError(e);
        return false;
    }
}

DataControl* DataControl::forScreen(const QString& name, const QString& source, QObject* parent)
{
    auto* control = new DataControl(name, parent);
    control->setRecordSource(source);
    connect(control, &DataControl::error, control, [](int number, const QString&, bool* cancelDisplay) {
        if (number == DbError::Silenced)
            *cancelDisplay = true;
    });
    return control;
}

void DataControl::reportError(const DbError& e)
{
    // Handlers answer through a pointer to this local, so they must run before the emit returns; a
    // queued connection would answer too late.
    bool cancelDisplay = false;
    emit error(e.number, e.description, &cancelDisplay);
    if (!cancelDisplay) {
        QWidget* window = qobject_cast<QWidget*>(parent());
        const QString title = window ? window->window()->windowTitle() : QString();
        MsgBox::show(window, e.description, MsgBox::Ok, MsgBox::Exclamation,
                     title.isEmpty() ? QStringLiteral("Tomekeep") : title);
    }
}

// Without a current row, or when reading the field throws a DbError, the value is empty, so bound
// widgets go blank and no error is reported while filling.
QVariant DataControl::currentValue(const QString& field) const
{
    if (!m_recordset.isOpen() || m_recordset.isBOF() || m_recordset.isEOF())
        return {};
    try {
        return m_recordset.value(field);
    } catch (const DbError&) {
        return {};
    }
}

void DataControl::writeFromUser(const QString& field, const QVariant& value)
{
    if (m_filling || !m_recordset.isOpen() || m_recordset.isBOF() || m_recordset.isEOF())
        return;
    // Makes the rowChanged handler skip its refill while the value is written.
    m_filling = true;
    run([&] { m_recordset.setValue(field, value); });
    m_filling = false;
}

void DataControl::bind(QLineEdit* box, const QString& field, DisplayFormat format)
{
    m_bindings.push_back({box, field, std::move(format)});
    // textEdited is raised by the user's editing and not by setText(), so fill() causes no write
    // here.
    connect(box, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { writeFromUser(field, text); });
    fill(m_bindings.back());
}

void DataControl::bind(QLineEdit* box, const QString& field, DisplayFormat format, StoredValue toValue)
{
    m_bindings.push_back({box, field, std::move(format)});
    connect(box, &QLineEdit::textEdited, this, [this, field, toValue](const QString& text) {
        if (const std::optional<QVariant> value = toValue(text))
            writeFromUser(field, *value);
    });
    fill(m_bindings.back());
}

void DataControl::bind(QPlainTextEdit* box, const QString& field)
{
    m_bindings.push_back({box, field, {}});
    // textChanged is raised by setPlainText() too, so the flag has to tell a fill from typing;
    // testing it first also spares copying out the whole text.
    connect(box, &QPlainTextEdit::textChanged, this, [this, box, field] {
        if (!m_filling)
            writeFromUser(field, box->toPlainText());
    });
    fill(m_bindings.back());
}

void DataControl::bind(QCheckBox* box, const QString& field)
{
    m_bindings.push_back({box, field, {}});
    // clicked is not raised by setChecked(), so fill() causes no write. The field gets 1 or 0,
    // while fill() shows any nonzero number as checked.
    connect(box, &QCheckBox::clicked, this,
            [this, field](bool checked) { writeFromUser(field, checked ? 1 : 0); });
    fill(m_bindings.back());
}

void DataControl::bind(QComboBox* box, const QString& field)
{
    m_bindings.push_back({box, field, {}});
    // Choosing an item in code raises this signal as well, so a fill must be ruled out.
    connect(box, &QComboBox::currentTextChanged, this, [this, field](const QString& text) {
        if (!m_filling)
            writeFromUser(field, text);
    });
    fill(m_bindings.back());
}

void DataControl::setDisplayFormat(QWidget* box, DisplayFormat format)
{
    for (Binding& binding : m_bindings) {
        if (binding.widget == box) {
            binding.format = std::move(format);
            fill(binding);
        }
    }
}

void DataControl::fill(const Binding& binding)
{
    if (!binding.widget)
        return;
    // The former state is put back at the end rather than false, so a fill nested in another fill
    // or in a write does not clear the flag for the outer one.
    const bool wasFilling = m_filling;
    m_filling = true;
    const QVariant value = currentValue(binding.field);
    const QString text = binding.format ? binding.format(value) : value.toString();
    if (auto* line = qobject_cast<QLineEdit*>(binding.widget)) {
        line->setText(text);
        // A text longer than the box then shows its beginning.
        line->setCursorPosition(0);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(binding.widget)) {
        // setPlainText() resets the cursor and the undo history, so equal text is left alone.
        if (plain->toPlainText() != text)
            plain->setPlainText(text);
    } else if (auto* check = qobject_cast<QCheckBox*>(binding.widget)) {
        check->setChecked(value.toInt() != 0);
    } else if (auto* combo = qobject_cast<QComboBox*>(binding.widget)) {
        // A list that is not editable can show only its own items: the text is matched ignoring
        // case, and no match gives index -1, which leaves nothing chosen.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
    }
    m_filling = wasFilling;
}

void DataControl::showCurrentRow()
{
    for (const Binding& binding : m_bindings)
        fill(binding);
}
