#pragma once

#include "JetReader.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <stdexcept>
#include <vector>

// Writes Jet 4 database files (4096-byte pages), or Jet 3 ones (2048-byte pages, one byte per
// character, rows under 256 bytes): the system catalogue MSysObjects, one table
// definition page per table, data pages, and long-value pages for memos that do not fit in
// their row. Enough of the format for a reader to find every table, column and value; no
// indexes, relationships, queries or properties. Used to make test and benchmark files in the
// shape of files written by the classic engine.
//
//     JetWriter writer(path);
//     writer.beginTable("tblTopic", {{"TopicID", JetWriter::Type::Long, true}, ...});
//     writer.addRow({1, "Fiction", QVariant()});
//     writer.finish();
class JetWriter final
{
public:
    enum class Type
    {
        Boolean,  // bool, kept in the row's null mask
        Byte,     // 8-bit
        Integer,  // 16-bit
        Long,     // 32-bit
        Currency, // Jet::Currency (or a whole number of pounds)
        Double,
        Text, // QString, up to `length` characters (at most 255)
        Memo, // QString of any length
        Ole   // long binary; always written as null
    };
    struct Column
    {
        QString name;
        Type type = Type::Text;
        bool autoNumber = false;
        int length = 255;
    };
    struct Failure final : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // Creates (or replaces) the file. Throws Failure.
    explicit JetWriter(const QString& path, Jet::Version version = Jet::Version::Jet4);
    ~JetWriter();
    JetWriter(const JetWriter&) = delete;
    JetWriter& operator=(const JetWriter&) = delete;

    // Records a database password in the header, as the classic engine does (for tests of
    // protected files; the pages themselves stay readable).
    void setPassword(const QString& password) { m_password = password; }

    void beginTable(const QString& name, const QList<Column>& columns);
    // One row of the current table, a value per column (null QVariant: null). Throws Failure.
    void addRow(const QVariantList& values);
    // Writes the catalogue, the table definitions and the file header. Throws Failure.
    void finish();

    static constexpr int pageSize = 4096; // of Jet 4

    // Where the two versions keep the fields of a table definition page and of its column
    // entries (offsets in bytes), for tests that damage a written file on purpose.
    struct DefinitionLayout
    {
        int rows, autoNumber, tableType, maxColumns, usedMap, freeMap, columnsStart, entrySize;
        int entryNumber, entryVariable, entryRowNumber, entryMisc, entryFlags, entryFixed, entryLength;
    };
    static const DefinitionLayout& definitionLayout(Jet::Version version);

private:
    struct Table
    {
        QString name;
        QList<Column> columns;
        std::vector<quint32> dataPages;
        quint32 rows = 0;
        qint64 nextAutoNumber = 1;
        quint32 definitionPage = 0;
        quint32 usedMapPointer = 0;
        quint32 freeMapPointer = 0;
        bool system = false;
    };
    struct Page
    {
        quint32 number = 0;
        QByteArray bytes;
        int rows = 0;
        int freeEnd = 0; // rows grow down from the end of the page
    };

    Page newDataPage(quint32 owner, bool longValues);
    // Adds `row` to `page` if it fits; returns its row number or -1.
    int placeRow(Page& page, const QByteArray& row) const;
    int freeSpace(const Page& page) const;
    QByteArray text(const QString& value, bool mayCompress) const;
    int longValueChunk() const { return m_pageSize - m_dataHeaderSize - 2 - 4; }
    void writePage(const Page& page);
    void flushTablePage();
    QByteArray encodeRow(const Table& table, const QVariantList& values);
    QByteArray memoField(const QString& text);
    quint32 storeLongValue(const QByteArray& bytes, bool& singleRow);
    QByteArray tableDefinition(const Table& table) const;
    void writeUsageMaps();
    void writeCatalogue();
    void writeHeader();
    quint32 allocatePage() { return m_nextPage++; }

    QFile m_file;
    std::vector<Table> m_tables;
    Page m_dataPage;
    Page m_longValuePage;
    bool m_haveDataPage = false;
    bool m_haveLongValuePage = false;
    quint32 m_nextPage = 3; // 0 header, 1 global usage map, 2 MSysObjects' definition
    bool m_finished = false;
    QString m_password;
    bool m_jet3 = false;
    int m_pageSize = pageSize;
    int m_dataHeaderSize = 14; // type, flag, free space, owner, (Jet 4: unknown), row count
    int m_rowCountOffset = 12;
};
