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
    explicit Form1(AudioOutput audio = AudioOutput::Automatic, QWidget* parent = nullptr);
    // Tests watch the start-up: watch runs once the controls are made and wired, right
    // before the start-up handler.
    using StartUpWatch = std::function<void(Form1&)>;
    Form1(AudioOutput audio, const StartUpWatch& watch, QWidget* parent = nullptr);
    ~Form1() override;

    // The controls, under their names.
    PictureBox* Picture1;
    Image* imggirl;
    Label* Label3;
    PictureBox* Picture2;
    CommandButton* Command1;  // element 2 of the control array Command1
    PlayerControl* MMControl1;
    DriveList* Drive1;
    FolderList* Dir1;
    FileList* File1;
    FilterBox* Combo1;
    ScrollBar* HScroll2;
    Label* Label4;
    DriveList* Drive2;
    FolderList* Dir2;
    FileList* File2;
    FilterBox* Combo2;
    PictureBox* Picture3;
    PictureBox* Picture4;
    ScrollBar* HScroll1;
    ScrollBar* VScroll1;
    Timer* Timer1;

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

    RandomSource& random() { return *random_; }
    // Tests feed their own random values.
    void setRandomSource(RandomSource* source);

private:
    // The sixteen controls the button shows and hides, in the order it shows them, and in
    // the order it hides them.
    QList<QWidget*> panelOpeningOrder() const;
    QList<QWidget*> panelClosingOrder() const;
    bool panelOpen() const override;
    void createControls(AudioOutput audio);
    void applyTabOrder();
    void connectHandlers();

    SeededRandom clockRandom_;
    RandomSource* random_ = &clockRandom_;
    std::unique_ptr<Browser> mediaBrowser_;
    std::unique_ptr<Browser> pictureBrowser_;
    std::unique_ptr<Playback> playback_;
    std::unique_ptr<PictureViewer> viewer_;
};

}  // namespace velmira
