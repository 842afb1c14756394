/*
 * Builds and runs the version dialog. The constructor lays out a coloured left band with the icon
 * and a contact link, and a right column with product, version and system text and two buttons.
 * Link colours follow the style number. Each non-spontaneous show fills in the version line, the
 * system text and the settings-switch caption. A switch that changes something emits
 * settingsSwitched. installAboutAction wires the About action to create the dialog, handle that
 * signal (deferred folder deletion, restart) and run it modally.
 */
#include "TAboutBox.h"

#include "Icons.h"
#include "TFrmLarksp.h"

#include "platform/FolderOps.h"
#include "platform/ShellOpen.h"
#include "shell/AboutInfo.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#ifndef LARKSPUR_VERSION_TEXT
// Used only when the constructor's buildVersion is a null QString (the default argument); an empty
// but non-null string is kept as it is.
#define LARKSPUR_VERSION_TEXT ""
#endif

namespace lark::shell {

namespace {

// A label that acts as a link: its colour changes under the mouse, a click or a double-click
// runs its handler.
class LinkLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Both colours must be set before the mouse first enters, since enter and leave repaint with
    // them.
    QColor normal, hover;
    // An empty handler is skipped, so a label can react to a single click only, a double-click
    // only, or neither.
    std::function<void()> onClick, onDoubleClick;

    // Colours the text through the palette's WindowText role rather than a style sheet.
    void paint(const QColor& c)
    {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, c);
        setPalette(p);
    }

protected:
    void enterEvent(QEnterEvent* e) override
    {
        paint(hover);
        QLabel::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override
    {
        paint(normal);
        QLabel::leaveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The release must fall inside the label, so pressing and then dragging off before release
        // cancels the click.
        if (e->button() == Qt::LeftButton && onClick && rect().contains(e->position().toPoint()))
            onClick();
        QLabel::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && onDoubleClick)
            onDoubleClick();
        QLabel::mouseDoubleClickEvent(e);
    }
};

const QColor kBandGreen(0xC9, 0xE8, 0xD8); // colour value 14215113
const QColor kNavy(0, 0, 128);

} // namespace

// m_folders is copied, so the switch works on the folders given here even if the defaults change
// later.
TAboutBox::TAboutBox(AppContext& ctx, QWidget* parent, const SettingsFolders& folders, const QString& buildVersion)
    : QDialog(parent), m_ctx(ctx), m_folders(folders),
      m_buildVersion(buildVersion.isNull() ? QStringLiteral(LARKSPUR_VERSION_TEXT) : buildVersion)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("製品バージョン"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Meiryo UI"), 9));
    // Style 2 gets white links and a window-coloured band; style 0 alone gets the grey info panel.
    const int style = ctx.StyleNum;

    // Link colours: the designed black and navy; white under the dark style, whose hover colour
    // is the style's highlight (the active caption).
    if (style == 2) {
        m_homeColour = m_contactColour = Qt::white;
        m_hoverColour = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    } else {
        m_homeColour = Qt::black;
        m_contactColour = kNavy;
        m_hoverColour = Qt::blue;
    }

    auto* outer = new QHBoxLayout(this);
    // The band sits flush with the left and top edges; only the right and bottom get a margin.
    outer->setContentsMargins(0, 0, 8, 8);
    outer->setSpacing(8);

    // Left band: the program icon and the maker's name as the contact link.
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("Panel2"));
    band->setFixedWidth(97);
    band->setAutoFillBackground(true);
    QPalette bandPal = band->palette();
    // The designed pale green; under the dark style the band takes the style's own window colour.
    bandPal.setColor(QPalette::Window, style == 2 ? QApplication::palette().color(QPalette::Window) : kBandGreen);
    band->setPalette(bandPal);
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 8);
    auto* icon = new QLabel(band);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setFixedSize(97, 97);
    icon->setPixmap(roleIcon(QStringLiteral("larkspur")).pixmap(97, 97));
    icon->setScaledContents(true);
    bandLayout->addWidget(icon);
    // Label5 and Label3 are LinkLabels held through QLabel pointers; the local pointers are used
    // to reach the colour and handler fields.
    auto* contact = new LinkLabel(kMakerName, band);
    Label5 = contact;
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignCenter);
    QFont corbel(QStringLiteral("Corbel"), 14);
    corbel.setBold(true);
    corbel.setUnderline(true);
    Label5->setFont(corbel);
    Label5->setToolTip(QStringLiteral("クリックするとメール送信できます"));
    Label5->setCursor(Qt::PointingHandCursor);
    contact->normal = m_contactColour;
    contact->hover = m_hoverColour;
    // Applies the normal colour now; otherwise the text keeps the inherited colour until the first
    // leave event.
    contact->paint(m_contactColour);
    contact->onClick = [this] { openContact(); };
    bandLayout->addWidget(Label5);
    bandLayout->addStretch(1);
    outer->addWidget(band);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 8, 0, 0);
    auto* info = new QFrame(this);
    info->setObjectName(QStringLiteral("Panel1"));
    info->setFrameShape(QFrame::Panel);
    info->setFrameShadow(QFrame::Sunken);
    if (style == 0) {
        info->setAutoFillBackground(true);
        QPalette p = info->palette();
        p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        p.setColor(QPalette::WindowText, Qt::black);
        info->setPalette(p);
    }
    auto* il = new QVBoxLayout(info);
    il->setContentsMargins(8, 6, 8, 6);
    il->setSpacing(2);
    auto caption = [info](const QString& text) {
        auto* l = new QLabel(text, info);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    il->addWidget(caption(QStringLiteral("Product Name")));
    Label1 = new QLabel(kProductName, info);
    Label1->setObjectName(QStringLiteral("Label1"));
    il->addWidget(Label1);
    Label2 = new QLabel(info);
    Label2->setObjectName(QStringLiteral("Label2"));
    il->addWidget(Label2);
    Label4 = new QLabel(kMakerName, info);
    Label4->setObjectName(QStringLiteral("Label4"));
    il->addWidget(Label4);
    auto* home = new LinkLabel(QStringLiteral("URL: ") + kHomePageUrl, info);
    Label3 = home;
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(QFont(QStringLiteral("Meiryo UI"), 8));
    Label3->setToolTip(QStringLiteral("ダブルクリックするとホームページを表示します"));
    Label3->setCursor(Qt::PointingHandCursor);
    home->normal = m_homeColour;
    home->hover = m_hoverColour;
    home->paint(m_homeColour);
    // Only a double-click opens the home page, unlike the contact link, which reacts to a single
    // click.
    home->onDoubleClick = [this] { openHomePage(); };
    il->addWidget(Label3);
    il->addWidget(caption(QStringLiteral("Comments")));
    Comments = new QLabel(QStringLiteral("本プログラムはE-Mailメーラー,\nOutlook365,GPG4Winなど\nWindows環境に依存します。"), info);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Comments->setIndent(6);
    il->addWidget(Comments);
    stxWindowsVersion = new QLabel(info);
    stxWindowsVersion->setObjectName(QStringLiteral("stxWindowsVersion"));
    stxWindowsVersion->setWordWrap(true);
    il->addWidget(stxWindowsVersion);
    il->addStretch(1);
    right->addWidget(info, 1);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Without this, Enter could trigger the switch button instead of the default OK button.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TAboutBox::Button1Click);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    right->addLayout(buttons);
    outer->addLayout(right, 1);

    // Never smaller than 378×309, but larger if the contents need it; e.g. a hint of 360×330 gives
    // 378×330.
    setFixedSize(sizeHint().expandedTo(QSize(378, 309)));
}

void TAboutBox::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window-system re-show, such as after restoring from minimised, refreshes nothing.
    if (e->spontaneous())
        return;
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    const Result<QString> line = versionLine(m_buildVersion, QCoreApplication::applicationFilePath());
    // On failure only the error is shown: the version line, the system text and the switch caption
    // stay as they were.
    if (!line) {
        m_ctx.dialogs().error(line.errorText());
        return;
    }
    Label2->setText(line.value());
    // CRLF pairs become single line breaks so the label does not show doubled lines.
    stxWindowsVersion->setText(systemVersionText().replace(QLatin1String("\r\n"), QLatin1String("\n")));
    evaluateSwitch();
}

void TAboutBox::evaluateSwitch()
{
    // CNum picks which switch runSettingsSwitch performs, and the caption is derived from that
    // same number, so the two always agree.
    CMyAppDataPath = m_folders.perUser;
    CNum = settingsSwitchNumber(m_folders);
    Button1->setText(settingsSwitchCaption(CNum));
}

void TAboutBox::Button1Click()
{
    // An Unchanged result leaves the caption alone and emits nothing, so the window does no
    // clean-up.
    const SwitchResult r = runSettingsSwitch(m_ctx, m_folders, CNum);
    if (r.outcome == SwitchResult::Unchanged)
        return;
    // Re-evaluates before emitting so the button already offers the next switch when the handlers
    // run.
    evaluateSwitch();
    emit settingsSwitched(r);
}

void TAboutBox::openHomePage()
{
    (void)platform::openWithAssociatedProgram(kHomePageUrl, false); // failures are not reported
}

void TAboutBox::openContact()
{
    (void)platform::openWithAssociatedProgram(contactMailUrl().toString(QUrl::FullyEncoded), false);
}

void installAboutAction(TFrmLarksp& window)
{
    QAction* about = window.ctx().actions().get(QStringLiteral("About"));
    QObject::connect(about, &QAction::triggered, &window, [&window] {
        // The dialog lives on the stack and is destroyed when this handler returns; the connection
        // made on it ends with it.
        TAboutBox box(window.ctx(), &window);
        QObject::connect(&box, &TAboutBox::settingsSwitched, &window, [&window, &box](const SwitchResult& r) {
            // The folder is removed only if the switch left one behind that differs from the
            // current working folder. It is copied because r does not outlive the handler, and it
            // is deleted when the window closes.
            if (!r.oldWorkingFolder.isEmpty() && r.oldWorkingFolder != window.ctx().workingFolder()) {
                const QString old = r.oldWorkingFolder;
                QObject::connect(&window, &TFrmLarksp::closing, &window, [old] { platform::deleteFolderTree(old); });
            }
            if (r.outcome == SwitchResult::Restart) {
                // accept ends exec, so the box is already gone when the timer fires; the timer's
                // lambda therefore captures only the window.
                box.accept();
                // The close writes nothing (common_ConfigFlg is false); the entry starts the
                // program again.
                QTimer::singleShot(0, &window, [&window] {
                    window.close();
                    QCoreApplication::quit();
                });
            }
        });
        box.exec();
    });
}

} // namespace lark::shell
