/*
 * Turns camera frames or a chosen photo into ISBNs and hands them on through isbnScanned(). The
 * sink passes its frames to frameArrived(), which drops those that come too soon, draws some and
 * gives some to search(). That runs in a pool thread, and the watcher m_searching brings the
 * result back to searched() in the window's thread. A photo's ISBN goes through the same watcher,
 * so both ways end in searched(). One watcher means one search at a time: it is checked or waited
 * for before it gets a new future.
 */
#include "dlgScanBarcode.h"

#include "lookup/Barcode.h"
#include "window/Help.h"
#include "window/HelpContext.h"

#include <QCamera>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A frame searched every so often is enough for a hand holding a book still.
constexpr int searchEveryMs = 200;
// The camera's picture is drawn a dozen times a second: enough to aim the book.
constexpr int showEveryMs = 80;
// The same book held in front of the camera is one scan, not one a frame.
constexpr int sameBookForMs = 3000;

} // namespace

dlgScanBarcode::dlgScanBarcode(bool keepScanning, QWidget* parent)
    : QDialog(parent), m_keepScanning(keepScanning)
{
    setObjectName(QStringLiteral("dlgScanBarcode"));
    Help::setContext(this, HelpContext::lookUp);
    setWindowTitle(keepScanning ? QStringLiteral("Add by Scanning") : QStringLiteral("Scan a Barcode"));
    auto* layout = new QVBoxLayout(this);
    m_view = new QLabel(this);
    m_view->setObjectName(QStringLiteral("vidCamera"));
    m_view->setAccessibleName(QStringLiteral("The camera's picture"));
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setMinimumSize(480, 320);
    layout->addWidget(m_view, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblScanStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    auto* buttons = new QDialogButtonBox(this);
    m_photo = buttons->addButton(QStringLiteral("From a &Photo\u2026"), QDialogButtonBox::ActionRole);
    m_photo->setObjectName(QStringLiteral("cmdFromPhoto"));
    QPushButton* stop = buttons->addButton(keepScanning ? QStringLiteral("&Stop") : QStringLiteral("Cancel"),
                                           QDialogButtonBox::RejectRole);
    stop->setObjectName(QStringLiteral("cmdStop"));
    connect(m_photo, &QPushButton::clicked, this, &dlgScanBarcode::choosePhoto);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The frames come to a sink of our own: they are drawn as pictures and searched.
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setVideoOutput(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &dlgScanBarcode::frameArrived);
    connect(&m_searching, &QFutureWatcher<QString>::finished, this, &dlgScanBarcode::searched);
    // Comes last because it writes to m_status and hands the camera to m_session, and the sink
    // must be connected before frames arrive.
    startCamera();
}

// The camera is stopped first so that it feeds no new frames; then a search still running is
// waited for. m_camera is null when no device was found.
dlgScanBarcode::~dlgScanBarcode()
{
    if (m_camera)
        m_camera->stop();
    m_searching.waitForFinished();
}

QVideoSink* dlgScanBarcode::videoSink() const
{
    return m_sink;
}

void dlgScanBarcode::startCamera()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        m_status->setText(QStringLiteral("No camera was found. Choose a photo of the barcode instead."));
        return;
    }
    m_camera = new QCamera(device, this);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& message) {
        m_status->setText(
            QStringLiteral("The camera cannot be used (%1). Choose a photo of the barcode instead.")
                .arg(message));
    });
    m_session->setCamera(m_camera);
    m_camera->start();
    m_status->setText(QStringLiteral("Hold the book's barcode in front of the camera."));
}

void dlgScanBarcode::frameArrived(const QVideoFrame& frame)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const bool showDue = !m_lastShown.isValid() || m_lastShown.msecsTo(now) >= showEveryMs;
    // A slow search makes the next one wait instead of queueing up behind it. With frames 33 ms
    // apart and one used at 0, the next is drawn at 99 (66 is under 80) and the next searched at
    // 231 (198 is under 200).
    const bool searchDue =
        !m_searching.isRunning() && (!m_lastSearch.isValid() || m_lastSearch.msecsTo(now) >= searchEveryMs);
    if (!showDue && !searchDue)
        return;
    // Converting a frame is costly, so it is done only once one of the two uses is due, and one
    // picture serves both.
    const QImage picture = frame.toImage();
    if (showDue) {
        m_lastShown = now;
        showFrame(picture);
    }
    if (searchDue) {
        m_lastSearch = now;
        search(picture);
    }
}

void dlgScanBarcode::showFrame(const QImage& picture)
{
    if (!picture.isNull())
        m_view->setPixmap(
            QPixmap::fromImage(picture.scaled(m_view->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

void dlgScanBarcode::search(const QImage& picture)
{
    // Another future would replace the one being watched, and that search's result would be lost.
    // The worker captures the picture by value, so it does not depend on the caller's.
    if (picture.isNull() || m_searching.isRunning())
        return;
    m_searching.setFuture(QtConcurrent::run([picture] { return Barcode::isbnIn(picture); }));
}

void dlgScanBarcode::searched()
{
    const QString isbn = m_searching.result();
    if (isbn.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A book found at 0 and still held there is ignored at 200 or 2800 but counts again from 3000
    // on, since m_lastFound moves only when a scan is reported. A different ISBN counts at once.
    if (isbn == m_lastIsbn && m_lastFound.isValid() && m_lastFound.msecsTo(now) < sameBookForMs)
        return;
    // Stored before the signal, so that a slot calling lastIsbn() gets this ISBN.
    m_lastIsbn = isbn;
    m_lastFound = now;
    m_status->setText(QStringLiteral("Scanned ISBN %1.").arg(isbn));
    emit isbnScanned(isbn);
    if (!m_keepScanning)
        accept();
}

void dlgScanBarcode::scanPhoto(const QString& path)
{
    QString problem;
    const QString isbn = Barcode::isbnInFile(path, &problem);
    if (isbn.isEmpty()) {
        m_status->setText(problem);
        return;
    }
    // A frame's search may still be running, and the watcher must be free before it takes the
    // photo's future.
    m_searching.waitForFinished();
    // A photo chosen on purpose counts even when it shows the book scanned just before.
    m_lastFound = {};
    m_lastIsbn.clear();
    // The ISBN is already known; the trivial task only sends it through searched(), so that a
    // photo is reported and closes the dialog just as a frame does.
    m_searching.setFuture(QtConcurrent::run([isbn] { return isbn; }));
}

void dlgScanBarcode::choosePhoto()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Photo of a Barcode"), {},
                                     QStringLiteral("Pictures (*.jpg *.jpeg *.png *.webp *.bmp)"));
    if (!path.isEmpty())
        scanPhoto(path);
}
