#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "animation/AnimationState.h"
#include "animation/Driver.h"
#include "animation/Random.h"
#include "media/AudioOutput.h"

namespace velmira {

class Browser;
class CommandButton;
class DriveList;
class FileList;
class FilterBox;
class FolderList;
class Image;
class Label;
class PictureBox;
class PictureViewer;
class Playback;
class PlayerControl;
class ScrollBar;
class Timer;

// The program's one window. It carries the animation state as members, owns its 21
// controls, and holds the event handlers that wire them together.
class Form1 : public QWidget, public AnimationState, private PanelState {
    Q_OBJECT
public:
    // When the window builds the controls of its panel: all of them while it is built, or
    // only the button then and the rest at the turn after the window's first paint. The
    // panel is hidden until the button is pressed, so a window that shows first and builds
    // its panel behind that looks the same, sooner; a press that comes earlier builds the
    // panel before it opens it.
    enum class PanelBuild { WithTheWindow, AfterFirstPaint };

    explicit Form1(AudioOutput audio = AudioOutput::Automatic, QWidget* parent = nullptr);
    Form1(AudioOutput audio, PanelBuild build, QWidget* parent = nullptr);
    // Tests watch the start-up: watch runs once the controls are made and wired, right
    // before the start-up handler.
    using StartUpWatch = std::function<void(Form1&)>;
    Form1(AudioOutput audio, const StartUpWatch& watch, QWidget* parent = nullptr);
    ~Form1() override;

    // Builds the panel's controls and runs the start-up handler, once; later calls do nothing.
    void buildPanel();
    bool panelBuilt() const { return panelBuilt_; }

    // The controls, under their names. All but Command1 are null until the panel is built.
    PictureBox* Picture1 = nullptr;
    Image* imggirl = nullptr;
    Label* Label3 = nullptr;
    PictureBox* Picture2 = nullptr;
    CommandButton* Command1 = nullptr;  // element 2 of the control array Command1
    PlayerControl* MMControl1 = nullptr;
    DriveList* Drive1 = nullptr;
    FolderList* Dir1 = nullptr;
    FileList* File1 = nullptr;
    FilterBox* Combo1 = nullptr;
    ScrollBar* HScroll2 = nullptr;
    Label* Label4 = nullptr;
    DriveList* Drive2 = nullptr;
    FolderList* Dir2 = nullptr;
    FileList* File2 = nullptr;
    FilterBox* Combo2 = nullptr;
    PictureBox* Picture3 = nullptr;
    PictureBox* Picture4 = nullptr;
    ScrollBar* HScroll1 = nullptr;
    ScrollBar* VScroll1 = nullptr;
    Timer* Timer1 = nullptr;

    // The event handlers.
    void Form_Load();
    void Command1_Click(Integer index);
    void Timer1_Timer();
    void Drive1_Change();
    void Dir1_Change();
    void Combo1_Change();
    void Drive2_Change();
    void Dir2_Change();
    void Combo2_Change();
    void File1_DblClick();
    void MMControl1_Replay(const QVariant& argument);        // event 13
    void MMControl1_CloseRequest(const QVariant& argument);  // event 16
    void MMControl1_PositionReport();                        // event 37
    void HScroll2_Change();
    void File2_Click();
    void HScroll1_Change();
    void VScroll1_Change();
    // The picture click loads on a worker thread; this says when its picture is in place.
    PictureViewer& viewer() { return *viewer_; }

    RandomSource& random() { return *random_; }
    // Tests feed their own random values.
    void setRandomSource(RandomSource* source);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Form1(AudioOutput audio, PanelBuild build, StartUpWatch watch, QWidget* parent);
    // The sixteen controls the button shows and hides, in the order it shows them, and in
    // the order it hides them.
    QList<QWidget*> panelOpeningOrder() const;
    QList<QWidget*> panelClosingOrder() const;
    bool panelOpen() const override;
    void createButton();
    void createControls(AudioOutput audio);
    void applyTabOrder();
    void connectHandlers();

    AudioOutput audio_;
    StartUpWatch watch_;
    bool panelBuilt_ = false;

    SeededRandom clockRandom_;
    RandomSource* random_ = &clockRandom_;
    std::unique_ptr<Browser> mediaBrowser_;
    std::unique_ptr<Browser> pictureBrowser_;
    std::unique_ptr<Playback> playback_;
    std::unique_ptr<PictureViewer> viewer_;
};

}  // namespace velmira
