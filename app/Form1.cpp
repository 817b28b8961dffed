#include "app/Form1.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <utility>

#include "animation/Raster.h"
#include "app/AfterFirstPaint.h"
#include "app/Browser.h"
#include "app/Fonts.h"
#include "base/FileNames.h"
#include "controls/AccessibleText.h"
#include "controls/BgrColor.h"
#include "controls/CommandButton.h"
#include "controls/DriveList.h"
#include "controls/FileList.h"
#include "controls/FilterBox.h"
#include "controls/FocusRing.h"
#include "controls/FolderList.h"
#include "controls/Image.h"
#include "controls/Label.h"
#include "controls/PictureBox.h"
#include "controls/ScrollBar.h"
#include "controls/Timer.h"
#include "controls/Twips.h"
#include "media/Playback.h"
#include "media/PlayerControl.h"
#include "media/PlayerEvents.h"
#include "resources/Artwork.h"
#include "viewer/PictureViewer.h"

namespace velmira {

namespace {

const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kPopurl = QStringLiteral("ＦＡ ぽぽる");
const QString kMediaFilter = QStringLiteral("*.wav;*.avi;*.mpg;*.mov;*.asf;*.mid");
const QString kPictureFilter = QStringLiteral("*.jpg;*.jpeg;*.bmp;*.gif");
const QString kAllFiles = QStringLiteral("*.*");

QImage imageOf(const Surface& surface) {
    return QImage(reinterpret_cast<const uchar*>(surface.data()), surface.width(), surface.height(),
                  qsizetype(surface.stride()) * qsizetype(sizeof(Pixel)), QImage::Format_RGB32)
        .copy();
}

template <typename Control>
Control* place(Control* control, const char* name, const QString& accessibleName, QRect geometry,
               bool hidden) {
    control->setObjectName(QString::fromLatin1(name));
    control->setAccessibleName(accessibleName);
    control->setGeometry(geometry);
    control->setHidden(hidden);
    return control;
}

// The platform's colours, marked as set so that they do not inherit the window's black.
QPalette platformPalette() {
    QPalette colors = QGuiApplication::palette();
    colors.setResolveMask(~QPalette::ResolveMask(0));
    return colors;
}

// Places given in twips for a control inside a picture box are in the box's inner pixels.
QRect insideBox(int left, int top, int width, int height) {
    return rectFromTwips(left, top, width, height).translated(PictureBox::kBorder, PictureBox::kBorder);
}

// The widgets of a control that Tab stops at, in the order they take the focus: the control
// itself, or for a control made of several widgets (the player's buttons, the bar inside a
// scroll bar) those widgets; a control inside it (Picture4 in Picture3) has stops of its own.
// Linking these directly keeps every link: the toolkit drops a link to a widget that
// cannot take the focus.
QWidgetList focusStops(QWidget* control, const QWidgetList& controls) {
    const auto ownerOf = [&controls](QWidget* widget) {
        while (widget && !controls.contains(widget)) {
            widget = widget->parentWidget();
        }
        return widget;
    };
    QWidgetList stops;
    QWidget* widget = control;
    do {
        const bool takesTab = (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        if (takesTab && !widget->focusProxy() && ownerOf(widget) == control) {
            stops.append(widget);
        }
        widget = widget->nextInFocusChain();
    } while (widget != control);
    return stops;
}

}  // namespace

Form1::Form1(AudioOutput audio, QWidget* parent)
    : Form1(audio, PanelBuild::WithTheWindow, StartUpWatch(), parent) {}

Form1::Form1(AudioOutput audio, PanelBuild build, QWidget* parent)
    : Form1(audio, build, StartUpWatch(), parent) {}

Form1::Form1(AudioOutput audio, const StartUpWatch& watch, QWidget* parent)
    : Form1(audio, PanelBuild::WithTheWindow, watch, parent) {}

Form1::Form1(AudioOutput audio, PanelBuild build, StartUpWatch watch, QWidget* parent)
    : QWidget(parent), audio_(audio), watch_(std::move(watch)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmira"));
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::black);
    setPalette(colors);
    setAutoFillBackground(true);
    resize(twipsToPixels(5685), twipsToPixels(10875));
    new FocusRing(this);

    createButton();
    if (build == PanelBuild::WithTheWindow) {
        buildPanel();
    } else {
        new AfterFirstPaint(this, [this] { buildPanel(); });
    }
}

Form1::~Form1() = default;

void Form1::buildPanel() {
    if (panelBuilt_) {
        return;
    }
    panelBuilt_ = true;
    createControls(audio_);
    // However small the window is made, the button and the player control stay in reach.
    const QRect reach = Command1->geometry().united(MMControl1->geometry());
    setMinimumSize(reach.right() + 1, reach.bottom() + 1);
    applyTabOrder();
    connectHandlers();
    if (watch_) {
        std::exchange(watch_, nullptr)(*this);
    }
    Form_Load();
    Timer1->setEnabled(true);
}

void Form1::createButton() {
    const bool shown = false;
    Command1 = place(new CommandButton(this, QStringLiteral("CLICK HERE"), 2), "Command1",
                     QStringLiteral("CLICK HERE"), rectFromTwips(0, 7200, 735, 735), shown);
    // The button and the player keep the platform's colours, not the window's black.
    Command1->setPalette(platformPalette());
    connect(Command1, &CommandButton::clickedElement, this, &Form1::Command1_Click);
}

void Form1::createControls(AudioOutput audio) {
    const bool hidden = true;
    const bool shown = false;

    Picture1 = place(new PictureBox(this, PersistentImage::On), "Picture1", QStringLiteral("表示エリア"),
                     rectFromTwips(0, 0, 4815, 3975), hidden);
    Picture1->setBackground(Qt::black);
    Picture1->resizeImage();

    imggirl = place(new Image(Picture1), "imggirl", QStringLiteral("飾りの絵"),
                    insideBox(1800, 1440, 1500, 750), hidden);
    imggirl->setPicture(imageOf(imggirlBitmap()));

    Label3 = place(new Label(Picture1, QStringLiteral("ファイル名をダブルクリックすると再生します"),
                             colorFromBgr(0x0000FFFF), LabelBackground::Opaque, colorFromBgr(0)),
                   "Label3", QStringLiteral("案内"), insideBox(600, 3720, 3495, 255), hidden);
    Label3->setFont(japaneseFont(kGothic));

    Picture2 = place(new PictureBox(this, PersistentImage::On), "Picture2", QStringLiteral("タイトル画像"),
                     rectFromTwips(120, 600, 2160, 840), hidden);
    {
        // Picture2 sizes itself to the title bitmap and keeps it in its persistent image.
        const Surface& title = titleBitmap();
        Picture2->resize(title.width() + 2 * PictureBox::kBorder, title.height() + 2 * PictureBox::kBorder);
        Picture2->resizeImage();
        blockCopy(*Picture2->image(), 0, 0, title.width(), title.height(), title, 0, 0);
    }

    // The player keeps the platform's colours, not the window's black.
    MMControl1 = place(new PlayerControl(this, audio), "MMControl1", QStringLiteral("プレーヤー"),
                       rectFromTwips(720, 7200, 4110, 735), hidden);
    MMControl1->setPalette(platformPalette());
    MMControl1->setAutoFillBackground(true);

    // Each pane's drive list and filter box is read by its own name, with its entry as its value.
    registerNamedComboBox(DriveList::staticMetaObject.className());
    registerNamedComboBox(FilterBox::staticMetaObject.className());
    Drive1 = place(new DriveList(this), "Drive1", QStringLiteral("メディアのドライブ"),
                   rectFromTwips(0, 3960, 2295, 285), hidden);
    Dir1 = place(new FolderList(this), "Dir1", QStringLiteral("メディアのフォルダー"),
                 rectFromTwips(0, 4320, 2295, 2235), hidden);
    File1 = place(new FileList(this), "File1", QStringLiteral("メディアのファイル"),
                  rectFromTwips(2280, 3960, 2535, 2895), hidden);
    Combo1 = place(new FilterBox(this), "Combo1", QStringLiteral("メディアのフィルター"),
                   rectFromTwips(0, 6600, 2295, 285), hidden);
    for (QWidget* control : {static_cast<QWidget*>(Drive1), static_cast<QWidget*>(Dir1),
                             static_cast<QWidget*>(File1), static_cast<QWidget*>(Combo1)}) {
        control->setFont(japaneseFont(kGothic));
    }
    Combo1->setText(QStringLiteral("Combo1"));

    HScroll2 = place(new ScrollBar(this, Qt::Horizontal), "HScroll2", QStringLiteral("再生位置"),
                     rectFromTwips(0, 6840, 4815, 375), hidden);

    Label4 = place(new Label(this, QStringLiteral("ピクチャビュワー \u3000画像は右に表示されます"),
                             colorFromBgr(0x0000FFFF), LabelBackground::Transparent),
                   "Label4", QStringLiteral("ピクチャビュワーの案内"), rectFromTwips(720, 8040, 3615, 135),
                   hidden);
    Label4->setFont(japaneseFont(kGothic));

    Drive2 = place(new DriveList(this), "Drive2", QStringLiteral("画像のドライブ"),
                   rectFromTwips(0, 8280, 2295, 285), hidden);
    Drive2->setFont(japaneseFont(kPopurl));
    Dir2 = place(new FolderList(this), "Dir2", QStringLiteral("画像のフォルダー"),
                 rectFromTwips(0, 8640, 2295, 1845), hidden);
    File2 = place(new FileList(this), "File2", QStringLiteral("画像のファイル"),
                  rectFromTwips(2280, 8280, 2535, 2565), hidden);
    Combo2 = place(new FilterBox(this), "Combo2", QStringLiteral("画像のフィルター"),
                   rectFromTwips(0, 10560, 2295, 285), hidden);
    for (QWidget* control :
         {static_cast<QWidget*>(Dir2), static_cast<QWidget*>(File2), static_cast<QWidget*>(Combo2)}) {
        control->setFont(japaneseFont(kGothic));
    }
    Combo2->setText(QStringLiteral("Combo2"));

    Picture3 = place(new PictureBox(this, PersistentImage::Off), "Picture3", QStringLiteral("ビュワー"),
                     rectFromTwips(4800, 0, 10275, 10515), hidden);
    Picture3->setBackground(Qt::black);
    Picture4 = place(new PictureBox(Picture3, PersistentImage::Off), "Picture4", QStringLiteral("画像"),
                     insideBox(0, 0, 855, 735), shown);
    Picture4->setBackground(palette().color(QPalette::WindowText));

    HScroll1 = place(new ScrollBar(this, Qt::Horizontal), "HScroll1", QStringLiteral("画像の横位置"),
                     rectFromTwips(4800, 10560, 10335, 255), hidden);
    HScroll1->setMaximum(-32767);
    VScroll1 = place(new ScrollBar(this, Qt::Vertical), "VScroll1", QStringLiteral("画像の縦位置"),
                     rectFromTwips(15120, 0, 255, 10575), hidden);

    Timer1 = new Timer(this, 1);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    // Every list stands on the program's current folder when the window is created, and
    // File2 holds its stored pattern until start-up replaces it.
    const QString here = currentWorkingFolder();
    for (FolderList* folders : {Dir1, Dir2}) {
        folders->setPath(here);
    }
    File1->setPath(here);
    File2->setPath(here);
    File2->setPattern(QStringLiteral("*.bmp;*.ico;*.jpg;*.gif"));

    mediaBrowser_ = std::make_unique<Browser>(*Drive1, *Dir1, *Combo1, *File1);
    pictureBrowser_ = std::make_unique<Browser>(*Drive2, *Dir2, *Combo2, *File2);
    playback_ = std::make_unique<Playback>(*File1, *MMControl1, *Picture1, *HScroll2);
    viewer_ = std::make_unique<PictureViewer>(*File2, *Picture3, *Picture4, *HScroll1, *VScroll1);
}

void Form1::applyTabOrder() {
    // Picture boxes take the focus like the other controls; the title box is never shown.
    Picture2->setFocusPolicy(Qt::NoFocus);
    // The order in which Tab walks the controls. The labels hold places 1, 3 and 9 but take
    // no focus, and the player's own buttons take turns inside its place 4.
    const QWidgetList order{Picture1, Command1, MMControl1, Drive2,   Dir2,   File2,  Combo2, Picture3,
                            HScroll1, VScroll1, Picture4,   HScroll2, Drive1, Combo1, Dir1,   File1};
    QWidgetList stops;
    for (QWidget* control : order) {
        stops.append(focusStops(control, order));
    }
    for (qsizetype i = 1; i < stops.size(); ++i) {
        setTabOrder(stops[i - 1], stops[i]);
    }
}

void Form1::connectHandlers() {
    connect(Timer1, &Timer::tick, this, &Form1::Timer1_Timer);
    connect(Drive1, &DriveList::changed, this, &Form1::Drive1_Change);
    connect(Dir1, &FolderList::changed, this, &Form1::Dir1_Change);
    connect(Combo1, &FilterBox::changed, this, &Form1::Combo1_Change);
    connect(Drive2, &DriveList::changed, this, &Form1::Drive2_Change);
    connect(Dir2, &FolderList::changed, this, &Form1::Dir2_Change);
    connect(Combo2, &FilterBox::changed, this, &Form1::Combo2_Change);
    connect(File1, &FileList::entryActivated, this, &Form1::File1_DblClick);
    connect(File2, &FileList::entryClicked, this, &Form1::File2_Click);
    connect(HScroll2, &ScrollBar::changed, this, &Form1::HScroll2_Change);
    connect(HScroll1, &ScrollBar::changed, this, &Form1::HScroll1_Change);
    connect(VScroll1, &ScrollBar::changed, this, &Form1::VScroll1_Change);
    connectPlayerEvents(*MMControl1, this,
                        {[this](const QVariant& argument) { MMControl1_Replay(argument); },
                         [this](const QVariant& argument) { MMControl1_CloseRequest(argument); },
                         [this] { MMControl1_PositionReport(); }});
}

void Form1::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press the focused button, as Space does: the toolkit gives them to a
    // button only in a dialog, and passes them on to the window otherwise.
    auto* button = qobject_cast<QAbstractButton*>(focusWidget());
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (button && enter && plain && button->isEnabled()) {
        button->animateClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form1::setRandomSource(RandomSource* source) {
    random_ = source ? source : &clockRandom_;
}

bool Form1::panelOpen() const {
    return imggirl && !imggirl->isHidden();
}

void Form1::Form_Load() {
    clockRandom_.seedFromClock();
    effectNo = kIdle;
    MMControl1->setDispatchProperty(DispatchId::NotifyInterval, QVariant::fromValue<Integer>(10000));

    // The media pane, then the picture pane. Setting a filter text raises its change, so
    // each pane's folder change runs once inside the text step and once more directly.
    Combo1->appendEntry(kMediaFilter);
    Combo1->appendEntry(kAllFiles);
    Combo1->setText(kMediaFilter);
    Dir1_Change();
    Combo2->appendEntry(kPictureFilter);
    Combo2->appendEntry(kAllFiles);
    Combo2->setText(kPictureFilter);
    Dir2_Change();

    MMControl1->setDispatchProperty(DispatchId::NotifyInterval, QVariant::fromValue<Integer>(100));
}

QList<QWidget*> Form1::panelOpeningOrder() const {
    return {imggirl, Label3, Drive1, Dir1,     Combo1,   File1,  HScroll2, Drive2,
            Dir2,    Combo2, File2,  Picture3, Picture1, Label4, HScroll1, VScroll1};
}

QList<QWidget*> Form1::panelClosingOrder() const {
    return {imggirl, Label3, Drive1,   Dir1,   Combo1,   File1,    Drive2,   Dir2,
            Combo2,  File2,  Picture1, Label4, Picture3, HScroll1, VScroll1, HScroll2};
}

void Form1::Command1_Click(Integer index) {
    buildPanel();
    effectNo = index;
    frameNo = 0;
    Timer1->wake();
    if (!imggirl->isHidden()) {
        for (QWidget* control : panelClosingOrder()) {
            control->setVisible(false);
        }
        MMControl1->setDispatchProperty(DispatchId::Command, QStringLiteral("close"));
        MMControl1->setDispatchProperty(DispatchId::Visible, false);
    } else {
        for (QWidget* control : panelOpeningOrder()) {
            control->setVisible(true);
        }
        MMControl1->setDispatchProperty(DispatchId::Visible, true);
        MMControl1->setDispatchProperty(DispatchId::FileName, QStringLiteral("kiken.wav"));
        MMControl1->setDispatchProperty(DispatchId::Command, QStringLiteral("open"));
        MMControl1->setDispatchProperty(DispatchId::Command, QStringLiteral("play"));
    }
}

void Form1::Timer1_Timer() {
    if (tick(*this, *Picture2->image(), *Picture1->image(), *this, *random_) == TickResult::Drew) {
        Picture1->refresh();
    }
    // Idle ticks draw nothing, and only a press ends idle: until then the timer may sleep.
    if (effectNo == kIdle) {
        Timer1->sleepUntilWoken();
    }
}

void Form1::Drive1_Change() {
    mediaBrowser_->driveChange();
}
void Form1::Dir1_Change() {
    mediaBrowser_->folderChange();
}
void Form1::Combo1_Change() {
    mediaBrowser_->filterChange();
}
void Form1::Drive2_Change() {
    pictureBrowser_->driveChange();
}
void Form1::Dir2_Change() {
    pictureBrowser_->folderChange();
}
void Form1::Combo2_Change() {
    pictureBrowser_->filterChange();
}

void Form1::File1_DblClick() {
    playback_->play();
}
void Form1::MMControl1_Replay(const QVariant&) {
    playback_->replay();
}
void Form1::MMControl1_CloseRequest(const QVariant&) {
    playback_->closeRequest();
}
void Form1::MMControl1_PositionReport() {
    playback_->positionReport();
}
void Form1::HScroll2_Change() {
    playback_->positionBarChange();
}

void Form1::File2_Click() {
    viewer_->pictureClick();
}
void Form1::HScroll1_Change() {
    viewer_->horizontalChange();
}
void Form1::VScroll1_Change() {
    viewer_->verticalChange();
}

}  // namespace velmira
