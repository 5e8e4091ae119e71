#pragma once

#include <QDateTime>
#include <QDialog>
#include <QFutureWatcher>
#include <QImage>

class QCamera;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QVideoFrame;
class QVideoSink;

// Reads a book's barcode with the computer's camera, or from a photo of it: the camera's
// picture is shown, and a few of its frames a second are searched for an EAN-13 of a book
// (978 or 979) away from the window's thread. Each ISBN found is handed on by isbnScanned();
// the dialog closes on the first unless it is told to keep scanning (book after book).
class dlgScanBarcode final : public QDialog
{
    Q_OBJECT
public:
    explicit dlgScanBarcode(bool keepScanning, QWidget* parent = nullptr);
    ~dlgScanBarcode() override;

    // The sink the camera's frames reach (a test hands frames to it without a camera).
    QVideoSink* videoSink() const;
    // Searches a photo's file for the barcode, as the "From a Photo…" button does.
    void scanPhoto(const QString& path);
    QString lastIsbn() const { return m_lastIsbn; }

signals:
    void isbnScanned(const QString& isbn);

private:
    void startCamera();
    void frameArrived(const QVideoFrame& frame);
    void showFrame(const QImage& picture);
    void search(const QImage& picture);
    void searched();
    void choosePhoto();

    QLabel* m_view = nullptr; // the camera's picture, drawn from its frames
    QLabel* m_status = nullptr;
    QPushButton* m_photo = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QCamera* m_camera = nullptr;
    QVideoSink* m_sink = nullptr;
    QFutureWatcher<QString> m_searching;
    QDateTime m_lastSearch;
    QDateTime m_lastShown;
    QString m_lastIsbn;
    QDateTime m_lastFound;
    bool m_keepScanning = false;
};
