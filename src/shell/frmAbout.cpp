/*
 * Builds the About window completely in its constructor and starts the Windows system information
 * tool from one of its buttons. The widgets are made first, as children of the window, and then
 * placed through nested layouts. The two texts come from static functions that need no window. The
 * tool is located through the registry, and a failure to find or start it leads to a single
 * message.
 */
#include "frmAbout.h"

#include "MDIForm1.h"
#include "SystemInfo.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame* separatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

bool startProgram(const QString& program)
{
    // A blank registry value counts as a failed start. The path goes in as the program with an
    // empty argument list, so spaces in it do not split it. startDetached does not wait for the
    // program, which keeps running after Tomekeep ends.
    return !program.trimmed().isEmpty() && QProcess::startDetached(program, {});
}

} // namespace

frmAbout::frmAbout(QWidget* parent)
    : ChildWindow(QStringLiteral("frmAbout"), QStringLiteral("About Tomekeep"), parent)
{
    // This tag keeps the window out of the Print Screen list.
    setTag(QStringLiteral("Ignore"));
    setFixedBorder(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/Tomekeep.png")).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* title = new QLabel(QStringLiteral("Tomekeep version Information:"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    // Scaled from the label's own font, so a 10 point font gives a 12 point title.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    auto* version = new QLabel(versionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    auto* description = new QLabel(descriptionText(), this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);
    // With word wrap on, the fixed width settles where the lines break and so how tall the label
    // must be.
    description->setFixedWidth(340);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    auto* sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(sysInfo, &QPushButton::clicked, this, &frmAbout::LaunchSystemInfo);
    QPushButton* help = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(help, helpContextId());

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(version);
    text->addSpacing(6);
    text->addWidget(description);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(8);
    // The stretch of 1 gives spare width to the text column; the icon keeps its own.
    top->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right edge, in the order of the list below.
    buttons->addStretch();
    for (QPushButton* button : {ok, sysInfo, help}) {
        button->setMinimumWidth(110);
        buttons->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    // Two sunken lines one pixel apart make a double rule between the text and the buttons.
    layout->addWidget(separatorLine(this));
    layout->addSpacing(1);
    layout->addWidget(separatorLine(this));
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Focus given to the window itself lands on OK.
    setFocusProxy(ok);
}

QString frmAbout::versionText()
{
    // Each arg() fills the lowest numbered marker still left, so the order of the calls matters:
    // 1, 4 and 2 give "Version 1.4.2".
    return QStringLiteral("Version %1.%2.%3")
        .arg(TK_VERSION_MAJOR)
        .arg(TK_VERSION_MINOR)
        .arg(TK_VERSION_PATCH);
}

QString frmAbout::descriptionText()
{
    return QStringLiteral("Tomekeep keeps the catalogue of a private book collection: the books with their "
                          "authors, publishers and topics, searches and listings, statistics, printed "
                          "reports and labels.");
}

void frmAbout::LaunchSystemInfo()
{
    // Any failure after a value was found still ends in the one message.
    const QString root = QLatin1String(Registry::localMachine);
    QString program;
    QString folder;
    bool started = false;
    // This value names the program itself. The second key is read only when this one cannot be; a
    // program found here that does not start is not followed by another try.
    if (Registry::ReadRegistryValue(root, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                                    QStringLiteral("PATH"), program)) {
        started = startProgram(program);
    } else if (Registry::ReadRegistryValue(root, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                                           QStringLiteral("MSINFO"), folder)) {
        // The second key gives only a folder, so the file name is added: C:\Tools becomes
        // C:/Tools/MSINFO32.EXE. The file must exist before a start is tried.
        const QString tool = QDir(folder).filePath(QStringLiteral("MSINFO32.EXE"));
        started = QFileInfo::exists(tool) && startProgram(tool);
    }
    if (!started) {
        MsgBox::show(this, QStringLiteral("System Information Is Unavailable At This Time"), MsgBox::Ok,
                     MsgBox::NoIcon, QLatin1String(MDIForm1::title));
    }
}
