#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;
class QTimer;

namespace RecordKit {

// The status bar of a record screen: panels of text, position, keyboard state, date and
// time. The date and time panels keep time; Caps and Num follow the keyboard where the window
// system reports the lock state with each key, and otherwise stay dimmed with their captions.
class RecordStatusBar final : public QStatusBar
{
    Q_OBJECT
public:
    enum class Panel
    {
        Text,
        Position,
        Caps,
        Num,
        Insert,
        Date,
        Time
    };

    RecordStatusBar(const QList<Panel>& panels, QWidget* parent);

    // Panels are numbered from 1, as the screens name them.
    QLabel* panel(int number) const;
    QString panelText(int number) const;
    void setPanelText(int number, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();
    void showLockState(quint32 nativeModifiers);

    QList<Panel> m_kinds;
    QList<QLabel*> m_panels;
    QTimer* m_clock = nullptr;
};

} // namespace RecordKit
