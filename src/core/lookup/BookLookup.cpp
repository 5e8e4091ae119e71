/*
 * Sends questions to the chosen catalogues over HTTP and reports each result by signal. A question
 * goes through ask(), which either replays a kept answer or queues it; sendNext() starts one
 * request per source, and take() turns the finished reply into an answer, emits it and starts the
 * next. A source's index ties together its entry in m_sources, its queue and the emitted signal,
 * so the two vectors must stay the same length and order. Cover pictures go past the queues and
 * the kept answers.
 */
#include "BookLookup.h"

#include "lookup/LookupSource.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

#ifndef TOMEKEEP_VERSION
#define TOMEKEEP_VERSION "unknown"
#endif

namespace {

const QByteArray userAgent =
    QByteArrayLiteral("Tomekeep/" TOMEKEEP_VERSION " (a collector's book catalogue)");

// Pictures larger than this are not covers.
constexpr qint64 largestPicture = 20 * 1024 * 1024;

// True for failures to make or hold a connection, as opposed to other request errors; take() uses
// it only to choose the sentence that asks about the internet connection.
bool isUnreachable(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
        return true;
    default:
        return false;
    }
}

QString seconds(std::chrono::milliseconds timeout)
{
    // Dividing by a double keeps fractions: 1500 ms reads "1.5 seconds", and 1000 ms takes the
    // singular.
    const double value = timeout.count() / 1000.0;
    return value == 1.0 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(value);
}

// The per-user settings, where the [Lookup] section chooses the sources.
QSettings lookupSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tomekeep"),
                     QStringLiteral("Tomekeep"));
}

} // namespace

// m_queues takes its size from m_sources, which is declared before it and so already filled;
// reading the moved-from parameter here would give no queues.
BookLookup::BookLookup(std::vector<ChosenSource> sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_queues(m_sources.size()),
      m_network(new QNetworkAccessManager(this))
{
    // This switch is static in Qt: it holds for the whole application, not only for m_network.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

BookLookup::~BookLookup()
{
    // Has to run while m_queues still exists, because abort() can emit finished() at once and so
    // enter take().
    cancel();
}

std::unique_ptr<BookLookup> BookLookup::asSettingsSay()
{
    auto lookup = std::make_unique<BookLookup>(chosenInSettings());
    bool ok = false;
    const double seconds = lookupSettings().value(QStringLiteral("Lookup/Timeout")).toDouble(&ok);
    // A missing, unreadable, zero or negative value leaves the default of 15000 ms; "2.5" becomes
    // 2500.
    if (ok && seconds > 0)
        lookup->setTimeout(std::chrono::milliseconds(qint64(seconds * 1000)));
    return lookup;
}

std::vector<ChosenSource> BookLookup::chosenInSettings()
{
    const QSettings settings = lookupSettings();
    QStringList keys = settings.value(QStringLiteral("Lookup/Sources")).toStringList();
    // QSettings may hand over a comma-separated list as one text, for instance when it is quoted
    // in the file. An empty text splits into no keys and so falls back to all the sources below.
    if (keys.size() == 1)
        keys = keys.first().split(u',', Qt::SkipEmptyParts);
    if (keys.isEmpty()) {
        for (const LookupSource* source : LookupSources::all())
            keys << source->settingsKey();
    }
    std::vector<ChosenSource> chosen;
    for (const QString& key : keys) {
        const LookupSource* source = LookupSources::named(key);
        // Unknown keys are passed over, so the result can be empty when none of the names is
        // known; callers have to allow for that.
        if (!source)
            continue;
        const QString base =
            settings.value(QStringLiteral("Lookup/") + source->settingsKey()).toString().trimmed();
        chosen.push_back({source, base.isEmpty() ? source->defaultBase() : QUrl(base)});
    }
    return chosen;
}

void BookLookup::lookUpIsbn(const QString& isbn)
{
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        const ChosenSource& chosen = m_sources[i];
        // The sentence for "not found" is made now and travels with the question, since take() no
        // longer has the ISBN or title.
        ask(i, {chosen.source->isbnQuery(chosen.base, isbn),
                QStringLiteral("%1 does not know the ISBN %2.").arg(chosen.source->name(), isbn.trimmed())});
    }
}

void BookLookup::lookUpTitle(const QString& title, const QString& author)
{
    const QString book = author.trimmed().isEmpty()
                             ? QStringLiteral("\u201c%1\u201d").arg(title.trimmed())
                             : QStringLiteral("\u201c%1\u201d by %2").arg(title.trimmed(), author.trimmed());
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        const ChosenSource& chosen = m_sources[i];
        ask(i, {chosen.source->titleQuery(chosen.base, title.trimmed(), author.trimmed()),
                QStringLiteral("%1 knows no book %2.").arg(chosen.source->name(), book)});
    }
}

// Answers are kept under the full query address, so the same book asked of another source or
// another base is a separate question.
void BookLookup::ask(std::size_t index, Question question)
{
    if (const auto kept = m_kept.constFind(question.url); kept != m_kept.cend()) {
        // Handed over from the event loop, as a fresh answer would be.
        const LookupAnswer answer = *kept;
        // Emitting here directly would call slots before lookUpIsbn() has returned, and a caller
        // that starts its event loop afterwards would miss the signal. The answer is copied
        // because the entry in the hash may move before the timer fires.
        QTimer::singleShot(0, this, [this, index, answer] { emit answered(int(index), answer); });
        return;
    }
    m_queues[index].waiting.push_back(std::move(question));
    sendNext(index);
}

QNetworkReply* BookLookup::get(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return m_network->get(request);
}

// May be called at any time: it does nothing while a request is under way or when no question
// waits. Both ask() and take() call it, which keeps the queue moving.
void BookLookup::sendNext(std::size_t index)
{
    Queue& queue = m_queues[index];
    if (queue.asking || queue.waiting.empty())
        return;
    const Question question = queue.waiting.front();
    queue.waiting.pop_front();
    QNetworkReply* reply = get(question.url);
    queue.asking = reply;
    // As a child of the reply the timer goes with it, and cannot fire on a deleted reply.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    // After abort() the reply only says that it was cancelled; this shared flag tells take() that
    // time ran out.
    auto timedOut = std::make_shared<bool>(false);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer->start(m_timeout);
    connect(reply, &QNetworkReply::finished, this,
            [this, index, reply, question, timedOut] { take(index, reply, question, *timedOut); });
}

void BookLookup::take(std::size_t index, QNetworkReply* reply, const Question& question, bool timedOut)
{
    reply->deleteLater();
    Queue& queue = m_queues[index];
    // cancel() clears `asking` before it aborts, so an abandoned reply no longer matches, even if
    // a newer question has been sent since.
    if (queue.asking != reply)
        return; // abandoned by cancel()
    // Cleared before the signal below, so that a slot asking again can send at once; the closing
    // sendNext() then finds the queue busy and returns.
    queue.asking = nullptr;
    const QString name = m_sources[index].source->name();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    LookupAnswer answer;
    answer.source = name;
    // The order matters. A timeout also leaves an error on the reply, and so does an HTTP status
    // such as 404, so the more telling causes are tested first. Without an HTTP response the
    // status is 0.
    if (timedOut) {
        answer.sentence = QStringLiteral("%1 did not answer within %2.").arg(name, seconds(m_timeout));
    } else if (status >= 400) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        answer.sentence =
            reason.isEmpty()
                ? QStringLiteral("%1 refused the request (HTTP %2).").arg(name).arg(status)
                : QStringLiteral("%1 refused the request (HTTP %2, %3).").arg(name).arg(status).arg(reason);
    } else if (reply->error() != QNetworkReply::NoError) {
        answer.sentence =
            isUnreachable(reply->error())
                ? QStringLiteral("%1 could not be reached (%2). Is this computer connected to the "
                                 "internet?")
                      .arg(name, reply->errorString())
                : QStringLiteral("%1 could not be asked: %2.").arg(name, reply->errorString());
    } else {
        const FoundBooks found = m_sources[index].source->read(reply->readAll());
        if (!found.problem.isEmpty()) {
            answer.sentence =
                QStringLiteral("%1 sent an answer that could not be read (%2).").arg(name, found.problem);
        } else if (found.books.isEmpty()) {
            answer.outcome = LookupAnswer::NotFound;
            answer.sentence = question.unknownSentence;
        } else {
            answer.outcome = LookupAnswer::Found;
            answer.books = found.books;
            for (BookFacts& book : answer.books)
                book.source = name;
        }
        // Failures are not kept, so asking again sends a new request.
        if (answer.outcome != LookupAnswer::Failed)
            m_kept.insert(question.url, answer);
    }
    emit answered(int(index), answer);
    sendNext(index);
}

// Each picture has its own request and timer, and several may run at once; the address in the
// signal tells them apart. cancel() does not stop them. A timeout arrives as an ordinary reply
// error.
void BookLookup::fetchPicture(const QUrl& url)
{
    QNetworkReply* reply = get(url);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(m_timeout);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status >= 400) {
            emit pictureFetched(
                url, {}, QStringLiteral("The cover could not be fetched (%1).").arg(reply->errorString()));
            return;
        }
        // Reads one byte past the limit to tell a picture of exactly 20 MB, which passes, from a
        // larger one.
        const QByteArray bytes = reply->read(largestPicture + 1);
        if (bytes.size() > largestPicture) {
            emit pictureFetched(url, {}, QStringLiteral("The cover is larger than 20 MB."));
            return;
        }
        emit pictureFetched(url, bytes, {});
    });
}

void BookLookup::cancel()
{
    for (Queue& queue : m_queues) {
        queue.waiting.clear();
        // Set to null first, because abort() can run take() before it returns, and take() must see
        // the reply as abandoned. The waiting questions are already gone by then.
        if (QNetworkReply* reply = std::exchange(queue.asking, nullptr))
            reply->abort();
    }
}
