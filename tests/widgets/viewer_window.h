#pragma once

// The real window opened in a temp folder of its own, with helpers to put picture files in
// its picture pane and click them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include "app/Form1.h"
#include "controls/FileList.h"
#include "controls/PictureBox.h"
#include "controls/ScrollBar.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/viewer_fixtures.h"
#include "viewer/PictureViewer.h"

namespace velmira::test {

class ViewerWindow {
public:
    ViewerWindow() : here_(folder_.path()) {
        form_ = std::make_unique<Form1>(AudioOutput::Silent);
        form_->File2->setPattern(QStringLiteral("*"));
    }
    ~ViewerWindow() { form_.reset(); }

    Form1& form() { return *form_; }
    const TempFolder& folder() const { return folder_; }

    void put(const std::string& name, const QByteArray& bytes) {
        writeFile(folder_.file(name), bytes);
        form_->File2->setPath(folder_.qpath());
    }
    // Selects the entry of that name in File2 (by its text) and clicks it, and waits for the
    // picture the click loads.
    void click(const QString& name) {
        startClick(name);
        waitForPicture();
    }
    // The click alone: it returns while the picture loads.
    void startClick(const QString& name) {
        FileList& files = *form_->File2;
        for (int i = 0; i < files.count(); ++i) {
            if (files.fileName(i) == name) {
                files.setSelectedIndex(i);
                form_->File2_Click();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
    }
    // Runs the window's events until the load in progress has put its picture (or its
    // reason) on the screen.
    void waitForPicture(int timeoutMs = 60000) {
        QElapsedTimer waited;
        waited.start();
        while (form_->viewer().loading()) {
            if (waited.elapsed() > timeoutMs) {
                ADD_FAILURE() << "the picture did not arrive";
                return;
            }
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }
    void show(const std::string& name, const QByteArray& bytes) {
        put(name, bytes);
        click(QString::fromStdString(name));
    }

    // Picture4's left and top in Picture3's inner coordinates.
    QPoint imagePlace() const {
        return form_->Picture4->pos() - QPoint(PictureBox::kBorder, PictureBox::kBorder);
    }
    QString message() const {
        const auto* label = form_->Picture3->findChild<QLabel*>(QStringLiteral("viewerMessage"));
        return label && !label->isHidden() ? label->text() : QString();
    }

private:
    TempFolder folder_;
    CurrentFolder here_;
    std::unique_ptr<Form1> form_;
};

inline void arrow(ScrollBar& bar, QAbstractSlider::SliderAction action) {
    bar.bar()->triggerAction(action);
}

}  // namespace velmira::test
