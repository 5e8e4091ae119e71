#pragma once

#include "lookup/BookFacts.h"

#include <QHash>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

class LookupSource;
class QNetworkAccessManager;
class QNetworkReply;

// What one source answered to one question.
struct LookupAnswer
{
    enum Outcome
    {
        Found,
        NotFound, // the source was asked and knows no such book
        Failed    // no network, a refusal, a timeout or an answer that could not be read
    };
    QString source; // its name: "Open Library"
    Outcome outcome = Failed;
    QList<BookFacts> books;
    QString sentence; // why not, in a plain sentence, for NotFound and Failed
};

// A source as the settings choose it: which one and the address it is asked at.
struct ChosenSource
{
    const LookupSource* source = nullptr;
    QUrl base;
};

// Asks public library catalogues about books, only when told to. Each source is asked one
// question at a time (a later question waits for the one before); the answers of the
// sources that were asked are kept for as long as the object lives, so asking again costs
// nothing. Requests name the program in their User-Agent and honour the system's proxy.
class BookLookup final : public QObject
{
    Q_OBJECT
public:
    explicit BookLookup(std::vector<ChosenSource> sources, QObject* parent = nullptr);
    ~BookLookup() override;

    // The sources of the settings' [Lookup] section: "Sources" names them in order
    // ("OpenLibrary,LibraryOfCongress"; all four when absent), and each source's key holds its
    // base address (a mirror or a test server in place of the public service).
    static std::vector<ChosenSource> chosenInSettings();
    // An asker of the settings' sources, waiting for each answer as long as "Timeout" says
    // (seconds; 15 when absent).
    static std::unique_ptr<BookLookup> asSettingsSay();

    const std::vector<ChosenSource>& sources() const { return m_sources; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Asks every source; each answers once through answered(), in whatever order they come.
    // `isbn` must be valid.
    void lookUpIsbn(const QString& isbn);
    void lookUpTitle(const QString& title, const QString& author);
    // Fetches a picture (a cover an answer named); pictureFetched() hands it over.
    void fetchPicture(const QUrl& url);
    // Forgets the questions not yet sent; those under way are abandoned.
    void cancel();

signals:
    // `index` is the source's place in sources().
    void answered(int index, const LookupAnswer& answer);
    void pictureFetched(const QUrl& url, const QByteArray& bytes, const QString& problem);

private:
    struct Question
    {
        QUrl url;
        QString unknownSentence; // what NotFound says: "... does not know the ISBN ..."
    };
    struct Queue
    {
        std::deque<Question> waiting;
        QNetworkReply* asking = nullptr;
    };

    void ask(std::size_t index, Question question);
    void sendNext(std::size_t index);
    void take(std::size_t index, QNetworkReply* reply, const Question& question, bool timedOut);
    QNetworkReply* get(const QUrl& url);

    std::vector<ChosenSource> m_sources;
    std::vector<Queue> m_queues;
    QHash<QUrl, LookupAnswer> m_kept;
    QNetworkAccessManager* m_network;
    std::chrono::milliseconds m_timeout{15000};
};
